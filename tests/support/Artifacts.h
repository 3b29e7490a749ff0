// Where the tests leave what a person may want to look at afterwards
// (pictures of forms, PDF files, fuzz seeds): the build's test-artifacts
// folder.
#pragma once

#include <cstdint>
#include <string>

class TCustomForm;

// The folder, without a slash at the end.
const std::string& ArtifactFolder();
// Set in a child test's environment: the folder its artifacts go to instead.
inline constexpr const char* OwnArtifactFolderVar = "OZ_TEST_OWN_ARTIFACTS";
// Name (a file or a folder, possibly with a sub-folder) in that folder.
std::string Artifact(const std::string& Name);
// The form's picture saved as the artefact Name; the file's size in bytes,
// 0 when the form gave no picture.
uintmax_t SaveFormPicture(TCustomForm& Form, const std::string& Name);
