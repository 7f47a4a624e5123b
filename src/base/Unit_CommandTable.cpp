/*
 * Reads a command line against a TCommandTable and builds its help texts. Dispatch first handles
 * the general cases: no command, help and version. It then finds the command, parses its options
 * with QCommandLineParser and checks how many positional arguments it got. Only after all checks
 * pass does it create the application object, set the locale and call the handler, turning any
 * std::exception into a message and code Failed. RunCommandTable feeds it argv and makes a real
 * application object; RunCommandLine passes a maker that returns none, for use inside an
 * application already running.
 */
#include "base/Unit_CommandTable.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_Locale.h"
#include "base/Unit_TerminalText.h"
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <memory>

const char* const kExitCodesHelp =
    "Коды завершения: 0 — выполнено; 1 — ошибка, также неверный ключ или его значение (сообщение в stderr);\n"
    "  2 — неизвестная команда или неверное число её аргументов (выводится справка);\n"
    "  3 — для отчёта нет данных; 4 — проверка нашла нарушения.\n";

namespace {
// Each line of text gets indent spaces in front and a newline after, so "a\nb" with 2 gives "  a\n
// b\n"; a text ending in a newline gets one more indented empty line.
QString Indented(const QString& text, int indent)
{
    QString result;
    for (const QString& line : text.split('\n'))
        result += QString(indent, ' ') + line + '\n';
    return result;
}

// One-letter names take "-", longer ones "--": names {"f","from"} with value name "ДАТА" give "
// -f, --from ДАТА", then the description indented by 8.
QString OptionHelp(const QCommandLineOption& o)
{
    QStringList names;
    for (const QString& n : o.names())
        names << (n.size() == 1 ? "-" : "--") + n;
    QString head = names.join(", ");
    if (!o.valueName().isEmpty())
        head += ' ' + o.valueName();
    return "  " + head + '\n' + Indented(o.description(), 8);
}

// A failed parse in the system's language; the toolkit's own text only as a last resort.
QString ParseError(const QCommandLineParser& p, const TCommand& c, const QStringList& args)
{
    // Only the first unknown option is reported, and it takes priority over every other error.
    if (!p.unknownOptionNames().isEmpty()) {
        const QString name = p.unknownOptionNames().first();
        return QString("Неизвестный ключ %1%2 команды %3").arg(name.size() == 1 ? "-" : "--", name, c.name);
    }
    // A value option counts as missing its value only when it is the last argument and spelled as
    // "--" plus its first name.
    for (const QCommandLineOption& o : c.options)
        if (!o.valueName().isEmpty() && !args.isEmpty() && args.last() == "--" + o.names().first())
            return QString("После ключа --%1 нужно значение").arg(o.names().first());
    // Any other failure falls back to the parser's own error text.
    return QString("Неверные ключи команды %1: %2").arg(c.name, p.errorText());
}

} // namespace

// Linear search in table order: with duplicate names only the first entry is ever found. The
// pointer points into commands and stays valid while the table is unchanged.
const TCommand* TCommandTable::Find(const QString& name) const
{
    for (const TCommand& c : commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

QString TCommandTable::Help() const
{
    QString text = "Использование:\n";
    for (const TCommand& c : commands) {
        text += "  " + program + ' ' + c.name + (c.synopsis.isEmpty() ? "" : " " + c.synopsis) + '\n'
                + Indented(c.description, 8);
        QStringList names;
        for (const QCommandLineOption& o : c.options)
            names << "--" + o.names().first();
        if (!names.isEmpty())
            text += QString(8, ' ') + "ключи: " + names.join(", ") + '\n';
    }
    text += "  " + program + " --help | КОМАНДА --help | --version\n";
    if (!footer.isEmpty())
        text += footer;
    // The exit codes close only the general help, after the footer; CommandHelp leaves them out.
    return text + QString::fromUtf8(kExitCodesHelp);
}

// Unlike Help, which lists only each option's first name, this shows every name, the value name
// and the description of each option.
QString TCommandTable::CommandHelp(const TCommand& c) const
{
    QString text = "Использование: " + program + ' ' + c.name + (c.synopsis.isEmpty() ? "" : " " + c.synopsis) + '\n'
                   + Indented(c.description, 2);
    if (!c.options.isEmpty()) {
        text += "Ключи:\n";
        for (const QCommandLineOption& o : c.options)
            text += OptionHelp(o);
    }
    if (!footer.isEmpty())
        text += footer;
    return text;
}

namespace {
// The command line read against the table; makeApplication gives the run's application
// object for the command found (or none, when the caller has one).
int Dispatch(const TCommandTable& table, const QStringList& args,
             const std::function<std::unique_ptr<QCoreApplication>(const TCommand&)>& makeApplication,
             const std::function<QString()>& programFolder)
{
    QTextStream out(stdout), err(stderr);
    // args[0] is the program's name, so fewer than two entries means no command was given.
    if (args.size() < 2) {
        err << table.Help();
        return TExitCode::Usage;
    }
    const QString first = args[1];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help X" with an unknown X falls back to the general help, still on stdout with code
        // Done.
        const TCommand* c = args.size() > 2 ? table.Find(args[2]) : nullptr;
        out << (c ? table.CommandHelp(*c) : table.Help());
        return TExitCode::Done;
    }
    if (first == "--version") {
        out << table.program << ' ' << table.version << '\n';
        return TExitCode::Done;
    }
    const TCommand* command = table.Find(first);
    if (!command) {
        err << "Неизвестная команда \"" << first << "\"\n" << table.Help();
        return TExitCode::Usage;
    }

    QCommandLineParser parser;
    // Options placed after positional arguments are still read as options, so "CMD FILE --from D"
    // works.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // The help option is added for every command so "COMMAND --help" is answered from the table.
    const QCommandLineOption help(QStringList{"h", "help"}, "Справка по команде.");
    parser.addOption(help);
    parser.addOptions(command->options);
    // parse, not process: a bad option returns an error here instead of the parser ending the
    // program.
    if (!parser.parse(args)) {
        err << ParseError(parser, *command, args) << '\n';
        return TExitCode::Failed;
    }
    if (parser.isSet(help)) {
        out << table.CommandHelp(*command);
        return TExitCode::Done;
    }
    // Positional arguments still include the command's name at index 0, hence the minus one: "prog
    // import A B" gives [import, A, B], so n is 2.
    const qsizetype n = parser.positionalArguments().size() - 1;
    // A maxArgs of -1 removes the upper bound; minArgs is always checked.
    if (n < command->minArgs || (command->maxArgs >= 0 && n > command->maxArgs)) {
        err << "Неверное число аргументов команды " << command->name << ".\n" << table.CommandHelp(*command);
        return TExitCode::Usage;
    }
    // The application object is made only after every check has passed, and it lives until
    // Dispatch returns, so it outlives the handler. The maker may return null, and then the
    // caller's application is used.
    const std::unique_ptr<QCoreApplication> app = makeApplication(*command);
    // The locale is set after the application object exists.
    UseSystemLocaleOrRussian();
    try {
        // TCommandCall keeps a reference to parser, so the call is valid only inside this scope.
        const TCommandCall call(parser, programFolder());
        return command->handler(call);
    } catch (const std::exception& e) {
        // stdout is flushed first so what the handler already printed appears before the error
        // message.
        out.flush();
        err << TerminalText(ExceptionText(e)) << '\n';
        return TExitCode::Failed;
    }
}
} // namespace

int RunCommandTable(const TCommandTable& table, int argc, char** argv)
{
    QStringList args;
    // Arguments are decoded from the system's local 8-bit encoding.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // argc is captured by reference because the application constructors take an int reference; it
    // stays alive because the application is destroyed inside Dispatch, before this function
    // returns.
    const auto makeApplication = [&argc, argv](const TCommand& command) -> std::unique_ptr<QCoreApplication> {
        if (command.application == TCommand::Pages) {
            // Fonts and the PDF writer need the toolkit's application object, never a screen.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
        return std::make_unique<QCoreApplication>(argc, argv);
    };
    return Dispatch(table, args, makeApplication, [] { return QCoreApplication::applicationDirPath(); });
}

int RunCommandLine(const TCommandTable& table, const QStringList& args, const QString& programFolder)
{
    // No application object is made, and the folder is captured by reference and read during
    // Dispatch.
    return Dispatch(
        table, args, [](const TCommand&) { return std::unique_ptr<QCoreApplication>(); },
        [&programFolder] { return programFolder; });
}
