#include "tests/support/Artifacts.h"

#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

const std::string& ArtifactFolder()
{
    // A test run again in a child, beside the runner's own run of it, writes
    // its files where its parent says, so the two never share a file.
    static const std::string Folder = [] {
        const char* Own = std::getenv(OwnArtifactFolderVar);
        return std::string(Own && *Own ? Own : OZ_TEST_ARTIFACTS);
    }();
    return Folder;
}

std::string Artifact(const std::string& Name)
{
    return ArtifactFolder() + "/" + Name;
}

uintmax_t SaveFormPicture(TCustomForm& Form, const std::string& Name)
{
    std::unique_ptr<TBitmap> Image(Form.GetFormImage());
    if (!Image)
        return 0;
    const std::string File = Artifact(Name);
    Image->SaveToFile(File);
    std::error_code Ec;
    const uintmax_t Size = std::filesystem::file_size(File, Ec);
    return Ec ? 0 : Size;
}
