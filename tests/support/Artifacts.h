// Where the tests leave what a person may want to look at afterwards
// (pictures of forms, PDF files, fuzz seeds): the build's test-artifacts
// folder.
#pragma once

#include <string>

// The folder, without a slash at the end.
const std::string& ArtifactFolder();
// Name (a file or a folder, possibly with a sub-folder) in that folder.
std::string Artifact(const std::string& Name);
