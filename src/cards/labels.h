// Mailing labels: one per card, on continuous one-inch label stock or on label sheets.
#pragma once

#include <string>

#include "cardfile/card_record.h"
#include "core/flow.h"
#include "core/program.h"
#include "platform/printer/print_job.h"
#include "platform/terminal/key.h"

namespace wren {

// The name as addressed: "Smith, John" reversed at its first comma to "John Smith". Exactly
// one character after the comma is skipped, whatever it is; a name without a comma is kept.
std::string labelNameLine(const CardRecord& card);
// City, a comma and a blank, state, two blanks, zip, each without its trailing blanks.
std::string labelCityLine(const CardRecord& card);
// Whether a card has the extra line: its note begins with "~".
bool hasLabelExtraLine(const CardRecord& card);
// The rest of such a note without its trailing blanks.
std::string labelExtraLine(const CardRecord& card);

// The label's lines in order: name, address (all 32 characters), the extra line where there
// is one, city.
LabelLines cardLabel(const CardRecord& card);

// Prints the current card's label.
Next printLabel(Program& program, Key& key);
// Prints every card's label in file order, then makes the card that was current current again.
Next printAllLabels(Program& program, Key& key);

}  // namespace wren
