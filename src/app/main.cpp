// Entry point of the player. The game folder is the current directory; the arguments
// together are the command line (a stage file to start at once).
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "platform/editor/editor_link.h"
#include "platform/fs/fs.h"
#include "platform/win_types.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    if (!commandLine.empty()) commandLine = platform::fs::ToGamePath(commandLine);
    // The editor starts the player for test play with its socket named in the
    // environment; that start is the one the game knows by show command 5.
    const int showCommand = platform::editor::LinkConfigured() ? SW_SHOW : SW_SHOWNORMAL;
    // A close ends the program within about a second (the stop's 200 ms and this), even
    // when the game loop is deep in a long step.
    PlayerHost host;
    host.leftBehindWaitMs = 800;
    SetPlayerHost(host);
    const int status = WinMain(nullptr, nullptr, commandLine.c_str(), showCommand);
    // A game loop still running uses the globals (the running stage, its characters): the
    // process ends without destroying them under it. The report and trace files are
    // closed after every line and every save is renamed into place whole, so nothing
    // written is lost.
    if (!thGame.HasEnded()) std::_Exit(status);
    return status;
}
