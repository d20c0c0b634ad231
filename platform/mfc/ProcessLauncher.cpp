/*
 * Runs programs through Qt, either detached or waited for, and checks whether one is installed.
 * Arguments stay separate strings all the way, so spaces in them need no quoting.
 */
#include "platform/mfc/ProcessLauncher.h"

#include "platform/mfc/Text.h"
#include "platform/win32/WinPath.h"

#include <QProcess>
#include <QStandardPaths>

bool StartProcess(const std::vector<std::string>& arguments, bool wait, DWORD* exitCode)
{
    if (arguments.empty() || arguments.front().empty())
        return false;
    // a bare name is looked for on the search path, a path is resolved
    const std::string& program = arguments.front();
    // "tools\\a.exe" counts as a path and is converted, while "sort" is passed on unchanged.
    bool hasFolder = program.find_first_of("\\/") != std::string::npos;
    QString path = ToQString(hasFolder ? ToPosixPath(program) : program);
    QStringList rest;
    for (size_t i = 1; i < arguments.size(); ++i)
        rest << ToQString(arguments[i]);
    // Detached, the result tells only whether the start worked, and exitCode is left untouched.
    if (!wait)
        return QProcess::startDetached(path, rest);
    QProcess process;
    process.setProgram(path);
    process.setArguments(rest);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    if (exitCode)
        *exitCode = static_cast<DWORD>(process.exitCode());
    // A program that ends with code 3 still gives true; a crash gives false.
    return process.exitStatus() == QProcess::NormalExit;
}

bool ProgramInstalled(const std::string& name)
{
    return !name.empty() && !QStandardPaths::findExecutable(ToQString(name)).isEmpty();
}
