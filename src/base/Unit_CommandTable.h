#pragma once
// A program's commands as one table: name, arguments, options (QCommandLineParser), a line of
// help and the handler. RunCommandTable reads the command line against it: "--help" and
// "COMMAND --help" come from the table, a wrong option or value fails before the handler
// runs, and the exit codes are the same for every program of the system:
//   0 done; 1 failed, also a wrong option or value (the message on stderr); 2 an unknown
//   command or a wrong number of its arguments (the usage on stderr); 3 a report found no
//   data; 4 a check found faults.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace TExitCode {
enum : int { Done = 0, Failed = 1, Usage = 2, NoData = 3, FaultsFound = 4 };
}

// What a handler gets: the command's arguments and options, already checked against its
// entry, and the program's folder.
class TCommandCall {
public:
    TCommandCall(const QCommandLineParser& parser, QString programFolder)
        : m_parser(parser),
          m_programFolder(std::move(programFolder))
    {}
    // The arguments after the command's name, options taken out.
    QStringList Args() const { return m_parser.positionalArguments().mid(1); }
    QString Arg(int i) const { return Args().value(i); }
    bool IsSet(const QString& option) const { return m_parser.isSet(option); }
    QString Value(const QString& option) const { return m_parser.value(option); }
    QStringList Values(const QString& option) const { return m_parser.values(option); }
    // The folder of the running program (velta-admin finds the workstation beside itself).
    const QString& ProgramFolder() const { return m_programFolder; }

private:
    const QCommandLineParser& m_parser;
    QString m_programFolder;
};

struct TCommand {
    // The application object the handler runs in: report pages need the toolkit's fonts and
    // PDF writer (never a screen), the rest the plain one.
    enum TApplication { Plain, Pages };

    QString name;
    QString synopsis;    // the arguments as the help shows them: "ПАПКА ФАЙЛ [--from ДАТА]"
    QString description; // what it does, one or more lines
    int minArgs = 0;
    int maxArgs = 0; // -1: any number
    QList<QCommandLineOption> options;
    TApplication application = Plain;
    std::function<int(const TCommandCall& call)> handler; // returns the exit code; may throw
};

struct TCommandTable {
    QString program; // "velta-admin"
    QString version;
    QString footer; // printed after the commands in the general help
    QList<TCommand> commands;

    const TCommand* Find(const QString& name) const;
    QString Help() const;                         // every command, then the exit codes
    QString CommandHelp(const TCommand& c) const; // one command with its options
};

// The whole run of a program over its table: makes the application object the command
// needs, runs the handler and turns an exception into its message on stderr and code 1.
int RunCommandTable(const TCommandTable& table, int argc, char** argv);
// The same inside a running application (tests, a program calling another's command):
// args as argv would give them, the program's name first.
int RunCommandLine(const TCommandTable& table, const QStringList& args, const QString& programFolder);

// The exit codes as the help prints them.
extern const char* const kExitCodesHelp;
