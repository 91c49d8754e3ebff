#pragma once
#include <string>
#include <vector>

// The files of a step script as the editor writes them: the plain script (".rbt") and its protected
// twin (".rbe"), both CR LF ended with no line end after the last row.

namespace editing {

// The run reads lines in pieces of 2,047 characters; a longer step would run as two steps.
constexpr size_t kMaxStepLength = 2047;

// The rows joined by "\n", no line end after the last.
std::string plainScriptText(const std::vector<std::string>& rows);

// The chosen path with only its file name lower-cased.
std::string lowerCaseFileName(const std::string& path);
// The protected twin: the path with its extension (or, without one, nothing) replaced by ".rbe".
std::string protectedTwinPath(const std::string& path);

// The first row (0-based) longer than kMaxStepLength, or -1.
int firstOverlongRow(const std::vector<std::string>& rows);

// Writes the plain script to rbtPath and, when rbePath is not empty, the protected script to it.
// Both are written to temporary files in their folders first and renamed over the targets only when
// both are complete, so a failure leaves the old files as they were. On failure the result is false
// and failedPath names the file that could not be written.
bool writeScriptFiles(const std::vector<std::string>& rows, const std::string& rbtPath, const std::string& rbePath,
                      std::string& failedPath);

// The scripts folder of the program folder ("Data\Scripts").
std::string defaultScriptFolder();
// The data folder of the editor's files ("Data\Init\" + name), as a path of this machine.
std::string editorDataPath(const std::string& fileName);

// The name of the equipment's systems file in "Data\Init".
std::string systemsFileForEquipment(const std::string& equipment);
// The equipment list in its order.
const std::vector<std::string>& equipmentNames();

}  // namespace editing
