/*
 * Converts a mask in the class library's notation to a Qt input mask and applies it to the edit's
 * line-edit widget.
 */
#include "platform/controls/Mask.h"

#include <QLineEdit>

#include <cstring>

std::string QtInputMask(const std::string& EditMask)
{
    // The mask, then ";save-literals;blank" fields.
    std::string mask = EditMask;
    char blank = '_';
    // The text after the first ';' holds the save-literals flag, which is ignored here. The
    // character after the second ';' is the blank, and it is '_' when absent.
    const size_t semi = EditMask.find(';');
    if (semi != std::string::npos) {
        mask = EditMask.substr(0, semi);
        const size_t second = EditMask.find(';', semi + 1);
        if (second != std::string::npos && second + 1 < EditMask.size())
            blank = EditMask[second + 1];
    }
    std::string out;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '\\' && i + 1 < mask.size()) {
            out += '\\';
            out += mask[++i];
            continue;
        }
        // The pair <> switches case conversion off, which Qt writes as '!'.
        if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
            out += '!';
            ++i;
            continue;
        }
        switch (c) {
        case 'L': out += 'A'; break;
        case 'l': out += 'a'; break;
        case 'A': out += 'N'; break;
        case 'a': out += 'n'; break;
        case 'C': out += 'X'; break;
        case 'c': out += 'x'; break;
        // The digit letters swap: here 0 is a required digit and 9 an optional one, which Qt
        // writes as 9 and 0.
        case '0': out += '9'; break;
        case '9': out += '0'; break;
        case '#': out += '#'; break;
        case '>': out += '>'; break;
        case '<': out += '<'; break;
        case '!': break;   // leading blanks: nothing to tell Qt
        default:
            // A literal that Qt would read as a mask character is escaped.
            if (std::strchr("AaNnXx90DdHhBb#><!{}[]", c))
                out += '\\';
            out += c;
            break;
        }
    }
    // For example, "99:99;1;*" gives "00:00;*". An empty mask gives "", which removes any Qt mask.
    if (out.empty())
        return "";
    return out + ";" + std::string(1, blank == ' ' ? ' ' : blank);
}

void TCustomMaskEdit::SetEditMask(const std::string& Value)
{
    FEditMask = Value;
    static_cast<QLineEdit*>(Handle())->setInputMask(QString::fromStdString(QtInputMask(Value)));
}
