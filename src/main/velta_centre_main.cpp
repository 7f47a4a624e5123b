// velta-centre: the regional centre's command line (see src/centre/Unit_CentreCommand.h).
#include "centre/Unit_CentreCommand.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunCentreCommand(app.arguments().mid(1));
}
