/*
 * Drives the built-in modem's port as a program would, over real time. Input gathers in one buffer
 * that receiveUntil() and quiet() share, so bytes read past one result are there for the next
 * look.
 */
#include "support/modem_call.h"

#include "platform/files/files.h"
#include "platform/line/serial.h"
#include "support/deadline.h"

namespace wren::test {

ModemCall::ModemCall() : port_(std::make_unique<SerialPort>()), port(*port_) {
  openCom1(port, 2400);
  port.write("ATE0S13=0S14=0\r");
  // This waits for the marker, not an exact reply, because the command that turns the echo off may
  // itself be echoed.
  receiveUntil("\r\nOK\r\n");
}

std::string ModemCall::receiveUntil(const std::string& marker, double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  std::size_t at;
  while ((at = leftover_.find(marker)) == std::string::npos) {
    if (SteadyClock::now() >= deadline) {
      std::string all;
      all.swap(leftover_);
      return all;
    }
    port.waitLine(0.05);
    leftover_ += port.readWaiting();
  }
  // With "1\r\nOK\r\n2" and the OK marker, "1\r\nOK\r\n" is returned and "2" stays.
  std::string got = leftover_.substr(0, at + marker.size());
  leftover_.erase(0, at + marker.size());
  return got;
}

std::string ModemCall::command(const std::string& line, const std::string& until) {
  port.write(line);
  return receiveUntil(until);
}

std::string ModemCall::quiet(double seconds) {
  std::string got;
  got.swap(leftover_);
  const auto end = after(seconds);
  while (SteadyClock::now() < end) {
    port.waitLine(0.02);
    got += port.readWaiting();
  }
  return got;
}

void ModemCall::writePhoneBook(const std::string& text) { writeWholeFile("WRENDIAL.TXT", text); }

}  // namespace wren::test
