// Expansion of the frame template around a page's contents.
#pragma once

#include <memory>
#include <string>

#include "console/PageContents.h"

namespace ctemplate {
class TemplateDictionary;
}

namespace Qmsy::CGI {

// Lives for one HTML answer. Builds the frame's dictionary "Page" with its include
// dictionary "CONTENTS" and expands the frame "revevu_html.tpl" (Templates.h) from the
// process-wide template cache, whose root it points at the install tree's template directory.
class PageGenerator {
  public:
    // Throws boost::filesystem::filesystem_error when the template directory cannot be made.
    PageGenerator();
    ~PageGenerator();
    PageGenerator(const PageGenerator&) = delete;
    PageGenerator& operator=(const PageGenerator&) = delete;

    // Points the template cache at the template directory of the install tree, replacing
    // any earlier root; templates cached from another root are dropped.
    static void setTemplateRoot();

    std::shared_ptr<PageContents> getContents() const { return contents_; }
    // The expanded frame. A frame or contents template that cannot be loaded or expanded
    // (missing, unreadable, broken) logs an error line and throws Qmsy::Exception with the
    // unexpected-error text, so that no page is answered empty or without its contents.
    std::string output();
    // Sets TITLE of the frame from the contents' title when that is not empty.
    void assignContents();
    void setValue(const std::string& name, const std::string& value);
    void showSection(const std::string& name);

  private:
    std::shared_ptr<ctemplate::TemplateDictionary> pageDictionary_;
    std::shared_ptr<PageContents> contents_;
};

}  // namespace Qmsy::CGI
