// The operating-parameters form: the seventeen settings, saved to WREN.PRM however it is left.
#pragma once

namespace wren {

struct Program;

// Runs the form over the screen; on return program.settings holds the new values and they
// are in WREN.PRM. A failed save is raised after the screen under the form is put back.
void editParameters(Program& program);

}  // namespace wren
