// What a page fills for its HTML answer: the title and the contents dictionary of the frame.
#pragma once

#include <map>
#include <string>

namespace ctemplate {
class TemplateDictionary;
}

namespace Qmsy::CGI {

// A view over the include dictionary "CONTENTS" of the frame page. The dictionary is owned
// by the page dictionary of the PageGenerator that made this object and must outlive it.
// Values are byte strings (MS932 for Japanese); the templates escape them for HTML.
class PageContents {
  public:
    explicit PageContents(ctemplate::TemplateDictionary* contents);

    void setTitle(const std::string& title) { title_ = title; }
    const std::string& getTitle() const { return title_; }

    // The file name, under the template directory, that CONTENTS expands.
    void setTemplate(const std::string& fileName);
    const std::string& getTemplate() const { return template_; }
    void setValue(const std::string& name, const std::string& value);
    // Shows the section once; a section already shown stays as it is.
    void showSection(const std::string& name);
    // Adds one more repetition of the section with these variables.
    void addSectionRow(const std::string& name, const std::map<std::string, std::string>& row);

  private:
    ctemplate::TemplateDictionary* contents_;
    std::string title_;
    std::string template_;
};

}  // namespace Qmsy::CGI
