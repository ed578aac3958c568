// The program's entry point: the whole run from the process arguments to the exit status.
#pragma once

int runVentrel(int argc, char** argv);
