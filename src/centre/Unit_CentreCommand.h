#pragma once
// The handlers of the regional centre's commands (velta-centre's table is in
// main/velta_centre_main.cpp). The database is a libpq connection string, the first argument
// after the command, --db, or $VELTA_CENTRE_DB (TakeDatabase). Messages in Russian on stderr, results on stdout.
#include <QStringList>

class TCommandCall;

int CentreInit(const TCommandCall& call);       // [DB] --books FOLDER/velta.db
int CentreCommission(const TCommandCall& call); // [DB] --wst N --hospital H --admin NAME:PASSWORD ... FOLDER
int CentreBooks(const TCommandCall& call);      // [DB] --wst N FOLDER
int CentreReceive(const TCommandCall& call);    // [DB] [--key K] [--require-sealed] FILE.w2s...
int CentreKeygen(const TCommandCall& call);     // FOLDER | PUBLIC_FILE SECRET_FILE
int CentreStatus(const TCommandCall& call);     // [DB]
int CentreReport(const TCommandCall& call);     // [DB] CHOICE [--hospital H | --wst N] [report options]

// The regional database: --db, else $VELTA_CENTRE_DB, else the first of args (taken out);
// AppException when there is none. An argument's content is never looked at.
QString TakeDatabase(QStringList& args, const TCommandCall& call);
