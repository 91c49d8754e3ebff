#pragma once
#include <string>

// Renders a result text file as an HTML page (headline with an optional picture, header text, the
// result text in a fixed-pitch style, footer text) and, when asked, as a "slim" page that keeps the
// header lines and compresses the measurement tables. "&", "<" and ">" of the result text are
// escaped; the headline, header and footer texts are station settings and are written as stored.
class CHtmlExportGenerator {
 public:
  CHtmlExportGenerator(std::string picturePath, std::string alignment, std::string headlineText,
                       std::string headlineFontSize, std::string textFontSize, bool generateSlim,
                       std::string headerText, std::string headerFontSize, std::string footerText,
                       std::string footerFontSize, std::string inputPath, std::string htmlPath, std::string slimPath);

  // Writes the full page and, with generateSlim, the slim page. 0 when the full page or the input
  // cannot be opened, otherwise 1.
  int Generate();

 private:
  // Copies the picture next to the input file and returns its bare file name.
  std::string CopyPicture();
  std::string FullPage(const std::string& input) const;
  std::string SlimPage(const std::string& input) const;

  std::string picturePath;
  std::string alignment;
  std::string headlineText;
  std::string headlineFontSize;
  std::string textFontSize;
  bool generateSlim;
  std::string headerText;
  std::string headerFontSize;
  std::string footerText;
  std::string footerFontSize;
  std::string inputPath;
  std::string htmlPath;
  std::string slimPath;
};
