/*
 * Decides from the arguments alone whether the program ends at once or goes on. The early check
 * drops Qt's options, answers help and version, and hands the remainder to the same rejection step
 * that can also run on what Qt leaves over. Each check parses with a fresh Parser, so no state
 * passes between them, and the result is an exit status or nothing.
 */
#include "app/CommandLine.h"

#include "app/AppTexts.h"
#include "app/Application.h"

#include <QCommandLineParser>

#include <algorithm>

namespace app {

namespace {

constexpr int kUsageError = 2;

// Keeps the two option objects beside the parser, as isSet needs them again after the parse; both
// checks build the same one and so accept the same options.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{"h", "help"}, "Shows this help and ends."};
    QCommandLineOption version{{"v", "version"}, "Shows the version and ends."};

    Parser()
    {
        parser.setApplicationDescription(
            "A TCP test server, two TCP clients and a UDP endpoint for network-attached boards, in one window.");
        parser.addOption(help);
        parser.addOption(version);
    }
};

QString programName(const QStringList& arguments)
{
    return QString::fromStdString(app::programName(arguments.isEmpty() ? std::string() : arguments.first().toStdString()));
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// What Qt's application objects take from a command line (Qt 6: the core, gui and widgets
// application objects and the X11 platform), each with one dash or two; those in the first list
// take the next argument as their value, those ending in '=' carry it.
const QStringList& qtOptionsWithValue()
{
    static const QStringList options{"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                     "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "style",
                                     "stylesheet", "qmljsdebugger", "display", "name", "visual"};
    return options;
}
const QStringList& qtOptionsAlone()
{
    static const QStringList options{"reverse", "testability", "widgetcount", "qdevel", "qdebug", "nograb", "dograb"};
    return options;
}
const QStringList& qtOptionsJoined()
{
    static const QStringList options{"style=", "stylesheet=", "qmljsdebugger="};
    return options;
}

}  // namespace

QStringList withoutQtOptions(const QStringList& arguments)
{
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The first argument is the program's own name, which the parser skips and the error text
        // needs, so it stays even if it begins with a dash.
        if (i == 0 || !argument.startsWith('-')) {
            rest << argument;
            continue;
        }
        const QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
        const auto joined = [&name](const QString& option) { return name.startsWith(option); };
        // The value is skipped with its option: "-platform xcb -v" leaves "-v". With nothing after
        // it, "-platform" is kept, as neither other list has it, and is then rejected as unknown.
        if (qtOptionsWithValue().contains(name) && i + 1 < arguments.size())
            ++i;
        else if (!qtOptionsAlone().contains(name) && std::none_of(qtOptionsJoined().begin(), qtOptionsJoined().end(), joined))
            rest << argument;
    }
    return rest;
}

std::optional<int> answerBeforeTheDisplay(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    Parser p;
    // The parse result is ignored here, so help or version is answered with status 0 even beside
    // an unknown option; help wins when both are given.
    p.parser.parse(withoutQtOptions(arguments));
    const QString program = programName(arguments);
    if (p.parser.isSet(p.help)) {
        // The parser names the program only once an application object exists.
        print(out, p.parser.helpText().replace("<executable_name>", program));
        return 0;
    }
    if (p.parser.isSet(p.version)) {
        print(out, program + " " + kVersion + "\n");
        return 0;
    }
    return rejectUnknownArguments(withoutQtOptions(arguments), err);
}

std::optional<int> rejectUnknownArguments(const QStringList& arguments, std::FILE* err)
{
    Parser p;
    QString problem;
    // An option error is reported before a stray argument, and only the first stray one is named.
    if (!p.parser.parse(arguments))
        problem = p.parser.errorText();
    else if (!p.parser.positionalArguments().isEmpty())
        problem = "Unexpected argument '" + p.parser.positionalArguments().first() + "'.";
    if (problem.isEmpty())
        return std::nullopt;
    const QString program = programName(arguments);
    print(err, program + ": " + problem + " Try '" + program + " --help'.\n");
    return kUsageError;
}

}  // namespace app
