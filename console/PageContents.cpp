/*
 * Fills a ctemplate dictionary that the caller passes in. Values and sections go straight to it,
 * and each addSectionRow call adds one repeated row to a section.
 */
#include "console/PageContents.h"

#include <cstring>  // the template headers use strlen without including it

#include <ctemplate/template_dictionary.h>

namespace Qmsy::CGI {

PageContents::PageContents(ctemplate::TemplateDictionary* contents) : contents_(contents) {}

void PageContents::setTemplate(const std::string& fileName) {
    template_ = fileName;
    contents_->SetFilename(fileName);
}

void PageContents::setValue(const std::string& name, const std::string& value) {
    contents_->SetValue(name, value);
}

void PageContents::showSection(const std::string& name) {
    contents_->ShowSection(name);
}

void PageContents::addSectionRow(const std::string& name,
                                 const std::map<std::string, std::string>& row) {
    // Each call adds a new child dictionary, so calling it N times shows the section N times, each
    // copy with its own row's values.
    ctemplate::TemplateDictionary* section = contents_->AddSectionDictionary(name);
    for (const auto& [variable, value] : row) {
        section->SetValue(variable, value);
    }
}

}  // namespace Qmsy::CGI
