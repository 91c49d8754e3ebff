// HTML copy of the run's result file, asked for by assigning htmlFilePath$.
#include <log4cxx/logger.h>

#include "interpimpl.h"
#include "platform/fs/paths.h"

void BasicInterpreter::Impl::exportResultFileAsHtml(const std::string& path) {
  try {
    InterpreterHost::HtmlExport request;
    request.picturePath = host.deviceSetting("Picture_Path");
    std::string align = host.deviceSetting("Align");
    request.headlineText = host.deviceSetting("HeadLine_TEXT");
    request.headlineFontSize = host.deviceSetting("HeaderLine_FontSize");
    request.textFontSize = host.deviceSetting("TxtSelection_FontSize");
    std::string slim = host.deviceSetting("Genrate_SlimExport");
    request.headerText = host.deviceSetting("Header_TEXT");
    request.headerFontSize = host.deviceSetting("HeaderTxt_FontSize");
    request.footerText = host.deviceSetting("Footer_TEXT");
    request.footerFontSize = host.deviceSetting("FooterTxt_FontSize");

    if (align.find('0') != std::string::npos) request.alignment = "left";
    else if (align.find('1') != std::string::npos) request.alignment = "center";
    else if (align.find('2') != std::string::npos) request.alignment = "right";
    else request.alignment = align;
    request.slim = slim.find("TRUE") != std::string::npos;

    size_t dot = path.rfind('.');
    std::string html, slimPage;
    if (dot != std::string::npos) {
      html = path.substr(0, dot + 1) + "html";
      slimPage = path.substr(0, dot) + "Slim.html";
    }
    // A path starting ".\" is taken under the program folder, any other as the program wrote it
    // (relative to the current folder); either way as this machine names it.
    auto absolute = [](const std::string& p) {
      if (p.size() >= 2 && p[0] == '.' && p[1] == '\\') return platform::resolvePath(p.substr(2));
      return basic::hostPath(p);
    };
    request.htmlPagePath = absolute(html);
    request.slimPagePath = absolute(slimPage);
    request.inputTextFile = absolute(path);
    host.generateHtmlExport(request);
  } catch (...) {
    // The print program cannot tell whether the export worked; the run goes on.
  }
}
