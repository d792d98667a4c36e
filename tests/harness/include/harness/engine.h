#pragma once
// Starts libobs on the test's X server, as the program does.

#include <cstdint>
#include <string>

namespace vto::test {

// Makes the application object if needed and points libobs at the X server
// of its display, through a connection of the engine's own as the program
// does (libobs' present throws away the events waiting on the connection it
// draws through; on Qt's they were Qt's). The connection is made once a
// process and stays open. False without Qt's X11 display or when the server
// refuses a second connection.
bool selectX11EnginePlatform();

// selectX11EnginePlatform, then obs_startup with a fresh plug-in
// configuration folder. False when there is no X server or libobs refuses to
// start. The caller shuts it down.
bool startEngineOnX11(const std::string &locale = "en-US");

// Resets video to an NV12, Rec. 709 canvas of the given size at 30 fps
// rendered with OpenGL, as most engine tests use. False when libobs refuses.
bool resetVideo(uint32_t width, uint32_t height);

// Lets libobs finish destroying released sources on its own thread first:
// shutting down under that thread frees what it is still using.
void shutdownEngine();

// Qt's warnings are watched for graphics faults too, as the engine's log is,
// from each case's start. A Qt message handler that a case or the program
// installs (the studio's application object does) goes behind the watch,
// which stays in front: every message still reaches that handler. Called at
// each case's start; calling it again changes nothing.
void watchQtGraphicsWarnings();

// The graphics faults the engine's log and Qt's warnings showed since the
// case began (or the last call), taken; empty when there were none. The
// harness fails a case for them at its end; a death-test child, whose end
// it does not see, asks itself before it exits.
std::string graphicsFaultsSoFar();

} // namespace vto::test
