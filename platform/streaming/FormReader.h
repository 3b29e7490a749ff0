// What TReader does while one form is read (platform/streaming/Filer.h says what a
// form holds and how a read fails): the blocks, properties and values taken
// from the form's tokens (platform/streaming/FormLexer.h) into components, the
// references resolved and Loaded called at the end, and on a fault the
// components the read created freed again. Every fault is an EReadError
// naming the component, the property and the line.
#pragma once

#include "platform/core/Classes.h"
#include "platform/streaming/Filer.h"
#include "platform/streaming/FormLexer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TCollection;
class TPropInfo;

class TFormReader final : private TFormLexer::TFaults {
public:
    using TKind = TFormLexer::TKind;
    using TToken = TFormLexer::TToken;

    explicit TFormReader(TReader& R);

    // One form from Stream into Instance (nil: a new component of the stored
    // class); the stream ends after the form's last "end" and its line break.
    TComponent* ReadRoot(TStream* Stream, TComponent* Instance);
    // The properties and blocks of Instance up to its "end".
    void ReadData(TComponent* Instance);
    void DefineProperty(const std::string& Name, const TReaderProc& ReadData);
    void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData);

    // The values of a defined property, for TReader.
    const TToken& Peek() { return FLex.Peek(); }
    bool PeekSymbol(char S) { return FLex.PeekSymbol(S); }
    void Expect(char S);
    std::string ExpectIdent(const char* What);
    int64_t ReadInt64();
    double ReadFloat();
    std::string ReadString();
    bool ReadBoolean();
    // A reference among a defined property's values (TReader::ReadReference).
    void ReadReference(const std::function<void(TComponent*)>& Bind, TMissingReference Missing);
    // One more level of nesting (blocks, lists, collections, items).
    void Enter();
    void Leave() { --FDepth; }

    int Line() const { return FLex.Line(); }
    [[noreturn]] void Fail(const std::string& Message, int Line) const override;
    [[noreturn]] void Fail(const std::string& Message) const { TFormReader::Fail(Message, FLex.Line()); }

    // A component of the form by its path of owner names from Root; the
    // root itself by its own name. The writer checks its references with it.
    static TComponent* FindByPath(TComponent* Root, std::string_view Path);

private:
    // Tells the reader when a component it read or created goes away, so
    // that nothing is used or freed twice.
    class TReadTracker : public TComponent {
    public:
        TReadTracker() : TComponent(nullptr) {}
        ~TReadTracker() override;
        void Track(TComponent* C);
        bool Alive(TComponent* C) const { return FAlive.count(C) != 0; }

        std::function<void(TComponent* C)> OnGone;

    protected:
        void Notification(TComponent* C, TOperation Operation) override;

    private:
        std::set<TComponent*> FAlive;
    };

    // A reference, set when the whole form has been read: a published
    // property's (Prop), or a defined property's, handed to Bind.
    struct TFixup {
        TComponent* Component;   // the component being read
        TObject* Instance;       // it or one of its sub-objects
        const TPropInfo* Prop;
        std::string Name;
        std::string Where;
        int Line;
        std::function<void(TComponent*)> Bind;
        TMissingReference Missing = mrRefused;
    };

    template <class F>
    void Guard(F Action);
    int64_t ParseInt(const std::string& S);
    void SkipValue();
    size_t ValueEnd();
    void ReadHeader(std::string& Name, std::string& ClassName);
    TClass CreatableClass(const std::string& ClassName);
    void ReadChild(TComponent* Parent);
    void ReadComponentState(TComponent* C);
    void ReadProperty(TPersistent* Obj);
    void SetPath(TPersistent* Obj, std::string_view Path, int Aliases);
    void ReadValue(TPersistent* Obj, const TPropInfo* P);
    void ReadCollection(TCollection* Items);
    std::string Where() const;
    void ResolveFixups();
    TComponent* FindAsSaved(const std::string& Path, std::string& Why);
    void Note(const std::string& Message, int Line);
    void CallLoaded();
    void FreeCreated();

    TReader& FR;
    TFormLexer FLex{*this};
    int FDepth = 0;
    mutable bool FFailed = false;

    std::string FWhere;                // the component being read
    std::vector<std::string> FProps;   // the property being read
    std::string FDefName;
    bool FDefDone = false;

    TReadTracker FTracker;
    std::vector<TComponent*> FCreated;
    std::vector<TComponent*> FLoadedList;
    std::vector<TComponent*> FStack;     // the blocks being read
    std::map<TComponent*, bool> FRead;   // block read (ReadData called)
    std::map<TComponent*, TComponent*> FBlockParent;            // the block a block was read in
    std::map<std::string, std::vector<TComponent*>> FNamed;   // the blocks read, by lower-case name
    std::set<TCollection*> FCollections;
    std::vector<TFixup> FFixups;
};
