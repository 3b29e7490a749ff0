// A font name of a form as the Qt font the platform asks for.
#pragma once

#include <QFont>

#include <string>

// A Qt font of the family a font name resolves to (ResolveFontFamily), with
// the kind of face it names as the hint for the machine's fallback.
QFont ResolvedQFont(const std::string& Name);
