// What the user is told of a command the analyzer had to acknowledge and
// did not: the device commands and the serial output mode the user chose
// say it alike.
#pragma once

class TAction;
class TApdComPort;
class TZEBBSerialProtocol;

// True when the analyzer acknowledged the command (Acked), or when nothing
// went out (a value no frame can carry leaves the last frame's
// acknowledgement standing). Otherwise the user is told, in a box that
// stands over the main window, that Action was not done and why: no port
// open, no answer, or refused each time it was sent; false then.
bool CommandAnswered(const TAction& Action, bool Acked, const TZEBBSerialProtocol& Protocol,
                     const TApdComPort& Port);
