/*
 * Lays the settings out as a form over the current screen and stores what the user leaves in it.
 * The field table and the list of setting pointers run in parallel, so one index selects label,
 * width, screen row and setting. Editing works on padded copies, which are trimmed back into the
 * settings and then saved.
 */
#include "utilities/parameters.h"

#include <array>
#include <string>

#include "cardfile/card_record.h"
#include "core/program.h"
#include "core/settings.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/host.h"
#include "screen/primitives.h"
#include "utilities/field_editor.h"

namespace wren {

namespace {

struct ParameterField {
  const char* label;
  int labelCol;
  int width;
};

// In field order, one row each from row 4.
constexpr std::array<ParameterField, 17> fields = {{
    {"ComPort <1/2>:", 19, 1},   {"Dial <T/P>:", 22, 1},      {"Default File:", 20, 12},
    {"Modem String:", 20, 28},   {"Dial Modifier ~:", 17, 10}, {"Menu #1:", 25, 20},
    {"Path:", 28, 28},           {"Menu #2.", 25, 20},        {"Path:", 28, 28},
    {"Menu #3.", 25, 20},        {"Path:", 28, 28},           {"Menu #4.", 25, 20},
    {"Path:", 28, 28},           {"Menu #5.", 25, 20},        {"Path:", 28, 28},
    {"Menu #6.", 25, 20},        {"Path:", 28, 28},
}};

constexpr int firstRow = 4;
// The labels end in column 32, which leaves one blank; the widest value, 28, ends in column 61,
// inside the frame's edge at 63.
constexpr int valueCol = 34;

// The order must match `fields`; the pointers lead into `s`, so writing through them changes the
// settings themselves.
std::array<std::string*, 17> settingsInFieldOrder(Settings& s) {
  std::array<std::string*, 17> out{&s.comPort, &s.dialMode, &s.defaultFile, &s.modemString,
                                   &s.dialModifier};
  // Titles and paths alternate from slot 5: k = 0 fills 5 and 6, k = 5 fills 15 and 16.
  for (std::size_t k = 0; k < 6; ++k) {
    out[5 + 2 * k] = &s.menuTitles[k];
    out[6 + 2 * k] = &s.menuPaths[k];
  }
  return out;
}

}  // namespace

void editParameters(Program& program) {
  Host& host = program.host;
  CellImage saved = makeCellImage(2800);
  getRegion(host, 2, 13, 22, 63, saved);
  try {
    setColour(host, 15, 1);
    drawFrame(host, 2, 13, 22, 63);
    setColour(host, 1, 3);
    printAt(host, 2, 31, "< Parameters >");
    printAt(host, 22, 18, std::string(41, ' '));
    printAt(host, 22, 23, "\x18/\x19");
    printAt(host, 22, 32, "Return = <ESC> / <ENTER>");
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const bool path = i >= 6 && i % 2 == 0;
      printAt(host, firstRow + static_cast<int>(i), fields[i].labelCol, fields[i].label,
              path ? 13 : 14, 1);
    }
    const std::array<std::string*, 17> values = settingsInFieldOrder(program.settings);
    // runForm edits in the colour set here.
    setColour(host, 11, 1);
    for (std::size_t i = 0; i < values.size(); ++i)
      printAt(host, firstRow + static_cast<int>(i), valueCol, *values[i]);

    std::array<std::string, 17> texts;
    std::array<FieldPlace, 17> places;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The editor keeps a text's length, so the padding is what gives a short or empty setting
      // its full width.
      texts[i] = fitToWidth(*values[i], fields[i].width);
      places[i] = {firstRow + static_cast<int>(i), valueCol};
    }
    // A double quote would end the value early in WREN.PRM and shift every value after it.
    runForm(program, places, texts, "\"");
    host.video.showCursor(false);
    // Esc ends runForm just as Enter on the last field does, so both store the texts.
    for (std::size_t i = 0; i < values.size(); ++i) *values[i] = trimRight(texts[i]);
    saveSettings(program.settings);
  } catch (const PlatformError&) {
    // The screen is restored before the failure travels on, but program.settings keeps the new
    // values.
    putRegion(host, 2, 13, 22, 63, saved);
    throw;
  }
  putRegion(host, 2, 13, 22, 63, saved);
}

}  // namespace wren
