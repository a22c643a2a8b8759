/*
 * Expands the frame template around a page's contents. The constructor first points the
 * process-wide ctemplate cache at the page directory. It then makes the "Page" dictionary and its
 * CONTENTS include dictionary, which the PageContents view writes into. output copies the title
 * into the frame and expands FRAME, throwing when nothing usable comes out. currentRoot remembers
 * the last root, so cached templates are dropped only when the directory changes.
 */
#include "console/PageGenerator.h"

#include <cstring>  // the template headers use strlen without including it

#include <ctemplate/template.h>
#include <ctemplate/template_dictionary.h>

#include "console/Messages.h"
#include "console/Templates.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/PathResolver.h"

namespace Qmsy::CGI {

namespace {

// The root the template cache was last pointed at by this process.
std::string& currentRoot() {
    // A function-local static, made on first use and kept for the whole process.
    static std::string root;
    return root;
}

}  // namespace

PageGenerator::PageGenerator() {
    // The cache root must be set before any template can be loaded for expansion.
    setTemplateRoot();
    pageDictionary_ = std::make_shared<ctemplate::TemplateDictionary>(Marker::PAGE_DICTIONARY);
    // PageContents keeps a raw pointer into a dictionary owned by pageDictionary_.
    contents_ =
        std::make_shared<PageContents>(pageDictionary_->AddIncludeDictionary(Marker::CONTENTS));
}

// Members go in reverse order: the contents before the dictionary that owns their target.
PageGenerator::~PageGenerator() = default;

void PageGenerator::setTemplateRoot() {
    const std::string root = PathResolver::getPath(PathType::PAGE_DIR);
    ctemplate::TemplateCache* cache = ctemplate::mutable_default_template_cache();
    // Templates cached under the same root stay cached across generators of one process; another
    // root clears them.
    if (currentRoot() != root) {
        cache->ClearCache();
        currentRoot() = root;
    }
    cache->SetTemplateRootDirectory(root);
}

std::string PageGenerator::output() {
    Logger::trace("PageGenerator::output()");
    assignContents();
    std::string text;
    const bool expanded = ctemplate::ExpandTemplate(Template::FRAME, ctemplate::DO_NOT_STRIP,
                                                    pageDictionary_.get(), &text);
    // An empty result is treated as a failure too, so a frame or contents that expands to nothing
    // never reaches the browser.
    if (!expanded || text.empty()) {
        Logger::error(std::string("page template cannot be expanded: ") + Template::FRAME +
                      (contents_->getTemplate().empty() ? "" : " with ") +
                      contents_->getTemplate());
        throw Exception(Message::UNEXPECTED_ERROR, 0);
    }
    return text;
}

void PageGenerator::assignContents() {
    Logger::trace("assignContents()");
    // An empty title leaves TITLE unset, so it expands empty.
    if (!contents_->getTitle().empty()) {
        pageDictionary_->SetValue(Marker::TITLE, contents_->getTitle());
    }
}

void PageGenerator::setValue(const std::string& name, const std::string& value) {
    pageDictionary_->SetValue(name, value);
}

void PageGenerator::showSection(const std::string& name) {
    pageDictionary_->ShowSection(name);
}

}  // namespace Qmsy::CGI
