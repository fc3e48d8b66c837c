// A print job: opened, fed labels or text, closed. The byte stream for a printer that takes
// control codes and the PDF sheet are the two kinds; the callers never ask which.
#pragma once

#include <string>
#include <vector>

namespace wren {

// One mailing label: its printed lines in order, code page 437 bytes, the whole label bold.
struct LabelLines {
  std::vector<std::string> lines;
};

class PrintJob {
 public:
  virtual ~PrintJob() = default;

  virtual void label(const LabelLines& label) = 0;
  // Text as a terminal prints it: code page 437 bytes with their own line ends.
  virtual void text(const std::string& bytes) = 0;
  // Ends the job and hands it on; answers the file it left for the user, empty for none.
  virtual std::string close() = 0;
  // Whether the job's pages come out only when it is closed, so that a long run of labels is
  // worth showing the progress of.
  virtual bool printsAtClose() const = 0;
};

}  // namespace wren
