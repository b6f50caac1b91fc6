#include "app/CommandLine.h"

#include "app/Application.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace app {

namespace {

constexpr int kUsageError = 2;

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
    return arguments.isEmpty() ? QString("vornic") : QFileInfo(arguments.first()).fileName();
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

std::optional<int> answerInformationRequest(const QStringList& arguments, std::FILE* out)
{
    Parser p;
    // Whatever is unknown here may be Qt's; it is checked once Qt has taken its own.
    p.parser.parse(arguments);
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
    return std::nullopt;
}

std::optional<int> rejectUnknownArguments(const QStringList& arguments, std::FILE* err)
{
    Parser p;
    QString problem;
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
