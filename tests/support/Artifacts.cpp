#include "tests/support/Artifacts.h"

const std::string& ArtifactFolder()
{
    static const std::string Folder = OZ_TEST_ARTIFACTS;
    return Folder;
}

std::string Artifact(const std::string& Name)
{
    return ArtifactFolder() + "/" + Name;
}
