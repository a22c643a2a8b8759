/*
 * Checks the JSON form of HvTGroup and its text form. The JSON form nests children in subgroup
 * order and escapes id and name so they can sit inside a page. The text form, written with
 * operator<<, counts subgroups and shows texts in Ms932.
 */
#include "client/tamber/entity/HvTGroup.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runtime/Ms932.h"

namespace {

using Qmsy::Entity::HvTGroup;

// Sets only id and name, leaving tel, assign count and subgroups empty.
HvTGroup group(const std::string& id, const std::string& name) {
    HvTGroup result;
    result.setId(id);
    result.setName(name);
    return result;
}

std::string textOf(const HvTGroup& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Tel and assign count appear only in the text form, not in the JSON.
TEST(HvTGroupTest, NewGroupIsEmpty) {
    const HvTGroup empty;
    EXPECT_EQ(R"({"id":"","name":"","children":[]})", empty.toJSON());
    EXPECT_EQ("{id=, name=, tel=, assignCount=, numberOfSubGroups=0}", textOf(empty));
}

TEST(HvTGroupTest, TreeNestsChildrenInListOrder) {
    HvTGroup top = group("1", "HQ");
    HvTGroup sales = group("2", "Sales");
    sales.getSubGroups().push_back(group("4", "East"));
    sales.getSubGroups().push_back(group("5", "West"));
    top.getSubGroups().push_back(sales);
    top.getSubGroups().push_back(group("3", "Dev"));
    EXPECT_EQ(R"({"id":"1","name":"HQ","children":[)"
              R"({"id":"2","name":"Sales","children":[)"
              R"({"id":"4","name":"East","children":[]},{"id":"5","name":"West","children":[]}]},)"
              R"({"id":"3","name":"Dev","children":[]}]})",
              top.toJSON());

    HvTGroup copy = top;
    // Clearing the grandchildren of the copy leaves both in the original, so copying duplicates
    // the whole subtree.
    copy.getSubGroups().front().getSubGroups().clear();
    EXPECT_EQ(2u, top.getSubGroups().front().getSubGroups().size())
        << "a copy holds its own subtree";
}

// Names cannot break the JSON text or the page that embeds it; ordinary names stay as they are.
TEST(HvTGroupTest, IdAndNameAreEscapedForJsonInAPage) {
    const struct {
        std::string name;
        std::string json;
    } cases[] = {
        {"Sales-1 (East)", "Sales-1 (East)"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {std::string("a\nb\tc\x01\x7f\0", 8), "a\\u000ab\\u0009c\\u0001\\u007f\\u0000"},
        {"</script><b>&amp;", "\\u003c/script\\u003e\\u003cb\\u003e\\u0026amp;"},
        {"営業部\"", Qmsy::toMs932("営業部") + "\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ("{\"id\":\"" + c.json + "\",\"name\":\"" + c.json + "\",\"children\":[]}",
                  group(c.name, c.name).toJSON())
            << c.name;
    }
}

TEST(HvTGroupTest, TextFormShowsTextsInMs932) {
    HvTGroup value = group("7", "営業部");
    value.setTel("03-1234");
    value.setAssignCount("12");
    // resize adds two empty subgroups, so only numberOfSubGroups changes.
    value.getSubGroups().resize(2);
    EXPECT_EQ("{id=7, name=" + Qmsy::toMs932("営業部") +
                  ", tel=03-1234, assignCount=12, numberOfSubGroups=2}",
              textOf(value));
}

}  // namespace
