// The twelve function-key macros: kept in MACRO.PRM, edited in a box, delivered by F1..F12
// through the keyboard for the rest of the run.
#pragma once

#include <array>
#include <string>

#include "terminal/terminal_state.h"

namespace wren {

inline constexpr const char* macroFileName = "MACRO.PRM";

using MacroTexts = std::array<std::string, 12>;

// The items of a MACRO.PRM, in order, at most twelve; fewer when the file holds fewer.
std::vector<std::string> parseMacroFile(const std::string& text);
// Twelve lines, each macro between double quotes.
std::string formatMacroFile(const MacroTexts& macros);

// F1..F12 carry the macros' first 15 characters; an empty macro leaves its key as it is.
void assignMacros(Keyboard& keyboard, const MacroTexts& macros);

// Reads MACRO.PRM (made empty when missing) into the terminal's macros and assigns them; each
// missing item of a short file is reported as error 62 and that macro stays empty.
void loadMacros(Terminal& t);

// Alt-M: the macros box, where a macro is chosen by its number and typed anew.
void editMacros(Terminal& t);

}  // namespace wren
