// CSV exports of address books read one contact at a time: RFC 4180 records (quoted fields
// with commas, quotes and line breaks inside) under a header row, each column taken for what
// its name (csv_columns.h) or the user's mapping says it holds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"
#include "contacts/csv_columns.h"
#include "contacts/line_report.h"
#include "contacts/source_text.h"

namespace wren::contacts {

class CsvReader {
 public:
  CsvReader(SourceText& source, LineReport& report, const ColumnMap& map = {})
      : source_(source), report_(report), map_(map) {}

  enum class Start { ready, noHeader, mapDoesNotFit };
  // Reads the header; with a message when the source has none or a column of the map is
  // missing from it.
  Start start(std::string& message);
  // The next contact; false at the end. Blank rows are passed over.
  bool next(Contact& contact);

 private:
  // One record, which may run over several lines; false at the end.
  bool record();
  void interpretHeader();

  SourceText& source_;
  LineReport& report_;
  const ColumnMap& map_;
  char delimiter_ = ',';
  std::vector<std::string> fields_;
  int recordLine_ = 0;
  std::size_t columnCount_ = 0;

  // What each column is: an index into the roles of the reader.
  struct Column {
    int role = -1;
    int slot = 0;   // which phone or address of the contact
    int order = 0;  // a phone's place among the columns
    std::string kind;  // a phone column's kind of number
    std::string name;  // the header's own name, normalised
    std::string given; // the header's name as written, for a column kept as "Other"
  };
  std::vector<Column> columns_;
  std::array<std::vector<std::size_t>, exactFieldCount> mapped_;
  // A phone slot's type column (Google's "Phone 1 - Type") and an address slot's.
  std::vector<std::pair<int, std::size_t>> phoneTypeColumns_;
  std::vector<std::pair<int, std::size_t>> addressTypeColumns_;
  std::vector<std::pair<int, std::string>> addressKinds_;
};

}  // namespace wren::contacts
