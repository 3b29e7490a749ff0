/*
 * Holds at most one owned graphic, a bitmap or a metafile, and routes every way of filling it
 * through Take. Take replaces the graphic, hooks the new graphic's OnChange to the picture's own,
 * then fires Changed. Copies come from CopyOf, which knows only these two kinds and gives nullptr
 * for any other, so such a source empties the picture. Loading picks the kind from the bytes: a
 * metafile header means TMetafile, anything else TBitmap. The "Data" property writes a
 * length-prefixed class name and then the graphic's own bytes, and reads them back the same way.
 */
#include "platform/graphics/Picture.h"

#include "platform/streaming/Filer.h"
#include "platform/streaming/Streams.h"

#include <cstdint>
#include <vector>

namespace {

// Copies through the concrete type's Assign. A null Source also gives nullptr, since dynamic_cast
// of a null pointer is null.
std::unique_ptr<TGraphic> CopyOf(TGraphic* Source)
{
    if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        auto Copy = std::make_unique<TBitmap>();
        Copy->Assign(B);
        return Copy;
    }
    if (auto* M = dynamic_cast<TMetafile*>(Source)) {
        auto Copy = std::make_unique<TMetafile>();
        Copy->Assign(M);
        return Copy;
    }
    return nullptr;
}

}  // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPicture::Take(std::unique_ptr<TGraphic> Value)
{
    FGraphic = std::move(Value);
    // From here on, each change inside the held graphic also raises the picture's OnChange.
    if (FGraphic)
        FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(TGraphic* Value)
{
    // Passing the held graphic returns at once, so it keeps it and raises no OnChange.
    if (Value == FGraphic.get())
        return;
    Take(CopyOf(Value));
}

TBitmap* TPicture::Bitmap()
{
    if (!HoldsBitmap())
        Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

TMetafile* TPicture::Metafile()
{
    if (!HoldsMetafile())
        Take(std::make_unique<TMetafile>());
    return static_cast<TMetafile*>(FGraphic.get());
}

void TPicture::LoadFromFile(const std::string& FileName)
{
    std::string Bytes, Error;
    if (!ReadWholeFile(FileName, Bytes, Error, TGraphic::MaxFileSize))
        throw EInvalidGraphicOperation(Error);
    LoadFromBytes(Bytes, "\"" + FileName + "\"");
}

void TPicture::LoadFromBytes(const std::string& Bytes, const std::string& Source)
{
    const auto* Data = reinterpret_cast<const uint8_t*>(Bytes.data());
    uint32_t Stored = 0;
    // StoredSize looks only at the header. The full load below decides, and a failure throws
    // before Take, so the picture stays unchanged.
    if (TMetafile::StoredSize(Data, Bytes.size(), Stored)) {
        auto M = std::make_unique<TMetafile>();
        // The whole buffer goes in; bytes past the stored size are ignored by the metafile's
        // loader.
        if (!M->LoadFromBytes(std::vector<uint8_t>(Data, Data + Bytes.size())))
            throw EInvalidGraphicOperation("Cannot read the picture" + (Source.empty() ? "" : " " + Source) +
                                           ": not a valid metafile");
        Take(std::move(M));
        return;
    }
    auto B = std::make_unique<TBitmap>();
    // If the bitmap load throws, Take is never reached and the old graphic stays.
    B->LoadFromBytes(Bytes, Source);
    Take(std::move(B));
}

void TPicture::SaveToFile(const std::string& FileName)
{
    if (!FGraphic)
        throw EInvalidGraphicOperation("The picture is empty: " + FileName);
    FGraphic->SaveToFile(FileName);
}

void TPicture::Assign(TPersistent* Source)
{
    if (!Source) {
        Take(nullptr);
        return;
    }
    if (auto* P = dynamic_cast<TPicture*>(Source)) {
        // Assigning a picture to itself does nothing and raises no OnChange.
        if (P != this)
            Take(CopyOf(P->FGraphic.get()));
        return;
    }
    if (auto* G = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(G);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::DefineProperties(TFiler* Filer)
{
    TPersistent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream* S) {
            uint8_t NameLength = 0;
            S->ReadBuffer(&NameLength, 1);
            // A name can be up to 255 bytes. This check keeps the name's read inside the bytes the
            // stream still holds.
            if (NameLength > S->Size() - S->Position())
                throw EReadError("Picture data: a class name of " + std::to_string(NameLength) +
                                 " bytes does not fit");
            std::string Name(NameLength, '\0');
            S->ReadBuffer(Name.data(), NameLength);
            if (Name == "TBitmap") {
                auto B = std::make_unique<TBitmap>();
                B->LoadFromStream(S);
                Take(std::move(B));
            } else if (Name == "TMetafile") {
                // A metafile takes every byte left in the property.
                std::vector<uint8_t> Bytes(static_cast<size_t>(S->Size() - S->Position()));
                S->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
                auto M = std::make_unique<TMetafile>();
                if (!M->LoadFromBytes(Bytes))
                    throw EReadError("Picture data: not a valid metafile");
                Take(std::move(M));
            } else {
                throw EReadError("Picture data: unknown graphic class \"" + Name + "\"");
            }
        },
        [this](TStream* S) {
            // Any graphic that is not a bitmap is written as a metafile, the only other kind this
            // file creates. Both names fit the single length byte.
            const std::string Name = HoldsBitmap() ? "TBitmap" : "TMetafile";
            const auto NameLength = static_cast<uint8_t>(Name.size());
            S->WriteBuffer(&NameLength, 1);
            S->WriteBuffer(Name.data(), NameLength);
            if (auto* B = dynamic_cast<TBitmap*>(FGraphic.get())) {
                B->SaveToStream(S);
            } else {
                const std::vector<uint8_t> Bytes = static_cast<TMetafile*>(FGraphic.get())->SaveToBytes();
                S->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
            }
        },
        !Empty());
}
