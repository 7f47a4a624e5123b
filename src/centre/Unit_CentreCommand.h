#pragma once
// The command line of the regional centre (velta-centre): init, commission, books, receive,
// status. The database is a libpq connection string, the first argument after the command
// or $VELTA_CENTRE_DB. Messages in Russian on stderr, results on stdout; 0 on success.
#include <QStringList>

// args: the arguments without the program name.
int RunCentreCommand(const QStringList& args);
QString CentreUsage();
