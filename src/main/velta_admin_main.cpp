// velta-admin: the administrator's command line. Its commands are the table of
// main/Unit_AdminCommands; "velta-admin --help" and "velta-admin COMMAND --help" print it.
#include "main/Unit_AdminCommands.h"

int main(int argc, char** argv)
{
    return RunCommandTable(AdminCommandTable(), argc, argv);
}
