/*
 * Keeps a process-wide list of hyperlink sources in a function-local static vector created on
 * first use. Followed links are routed either to the desktop's open or to those sources.
 * PerformHyperlink chooses the route from the first four characters of the link.
 */
#include "report/RpHyperlink.h"

#include "platform/controls/Forms.h"
#include "platform/core/SysUtils.h"

namespace {

std::vector<TRpHyperlinkSourceRecord>& Sources()
{
    static std::vector<TRpHyperlinkSourceRecord> List;
    return List;
}

// True when a source took Text.
bool OfferToSources(TObject* Sender, const std::string& Text)
{
    for (const TRpHyperlinkSourceRecord& R : Sources()) {
        // A source matches when its name is a prefix of Text; the first match in registration
        // order wins. An empty name matches every text.
        if (Text.compare(0, R.Name.size(), R.Name) != 0)
            continue;
        // The method may register or unregister sources.
        const TRpHyperlinkSourceMethod Method = R.Method;
        const std::string Parameters = Text.substr(R.Name.size());
        // A matching source with an empty method still counts as taking the text, so no desktop
        // open follows.
        if (Method)
            Method(Sender, Parameters);
        return true;
    }
    return false;
}

}  // namespace

void RegisterHyperlinkSource(const std::string& Name, const TRpHyperlinkSourceMethod& Method)
{
    Sources().push_back({Name, Method});
}

void UnregisterHyperlinkSource(const std::string& Name)
{
    auto& List = Sources();
    for (auto It = List.begin(); It != List.end(); ++It) {
        if (It->Name == Name) {
            List.erase(It);
            return;
        }
    }
}

const std::vector<TRpHyperlinkSourceRecord>& RpHyperlinkSources()
{
    return Sources();
}

void PerformHyperlink(TObject* Sender, const std::string& Link)
{
    // For links shorter than four characters, substr takes fewer characters, so they can match
    // neither prefix.
    const std::string Prefix = UpperCase(Link.substr(0, 4));
    if (Prefix == "EXT:") {
        ShellOpen(Link.substr(4));
    } else if (Prefix == "INT:") {
        // An "INT:" link that no source takes is dropped.
        OfferToSources(Sender, Link.substr(4));
    } else if (!OfferToSources(Sender, Link)) {
        ShellOpen(Link);
    }
}
