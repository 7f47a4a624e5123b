// velta-centre: the regional centre's command line (see src/centre/Unit_CentreCommand.h).
#include "centre/Unit_CentreCommand.h"
#include "centre/Unit_CentreReportCommand.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Reports print pages: they run their own application object.
    if (argc > 1 && QByteArray(argv[1]) == "report")
        return RunCentreReportCommand(argc, argv);
    QCoreApplication app(argc, argv);
    return RunCentreCommand(app.arguments().mid(1));
}
