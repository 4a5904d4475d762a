#include "ui/accessibility/accessibility_calls.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using accessibility_calls::Call;
using accessibility_calls::declaredMembers;
using accessibility_calls::judgeCall;
using accessibility_calls::Verdict;

// A tile's document as the adaptor writes it: interfaces without a root,
// in-arguments and out-arguments, properties.
const char kTile[] = R"xml(
<interface name="org.a11y.atspi.Accessible">
  <property name="Name" type="s" access="read"/>
  <property name="ChildCount" type="i" access="read"/>
  <method name="GetChildAtIndex">
    <arg direction="in" type="i" name="index"/>
    <arg direction="out" type="(so)"/>
  </method>
  <method name="GetRole"><arg direction="out" type="u"/></method>
</interface>
<interface name="org.a11y.atspi.Action">
  <property name="NActions" type="i" access="read"/>
  <method name="DoAction">
    <arg direction="in" type="i" name="index"/>
    <arg direction="out" type="b"/>
  </method>
</interface>
<interface name="org.a11y.atspi.Component">
  <method name="Contains">
    <arg direction="in" type="i" name="x"/>
    <arg direction="in" type="i" name="y"/>
    <arg direction="in" type="u" name="coord_type"/>
    <arg direction="out" type="b"/>
  </method>
  <method name="GetExtents">
    <arg direction="in" type="u" name="coord_type"/>
    <arg direction="out" type="(iiii)"/>
  </method>
</interface>
)xml";

constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";

struct CallCase {
    const char *name;
    Call call;
    Verdict expected;
};

void PrintTo(const CallCase &c, std::ostream *os)
{
    *os << c.name;
}

class BridgeCall : public testing::TestWithParam<CallCase> {};

TEST_P(BridgeCall, ReachesTheAdaptorOnlyWithTheArgumentsItReads)
{
    const CallCase &c = GetParam();
    EXPECT_EQ(judgeCall(declaredMembers(QString::fromLatin1(kTile)), c.call), c.expected);
}

// The calls that end Qt 6.4.2 and 6.8.2 (the adaptor reads past their
// arguments), beside their sound forms.
const CallCase kCalls[] = {
    {"GetOfADeclaredProperty", {kProperties, "Get", "ss", {kAccessible, "Name"}}, Verdict::Pass},
    {"GetAllOfAnInterface", {kProperties, "GetAll", "s", {kAccessible}}, Verdict::AskEachProperty},
    {"GetWithoutTheProperty", {kProperties, "Get", "s", {kAccessible}}, Verdict::WrongArguments},
    // Served as the method GetChildAtIndex, which would read an index.
    {"GetOfAMethodsName",
     {kProperties, "Get", "ss", {kAccessible, "ChildAtIndex"}},
     Verdict::WrongArguments},
    {"GetOfAnotherInterfacesProperty",
     {kProperties, "Get", "ss", {kAccessible, "NActions"}},
     Verdict::WrongArguments},
    {"SetOfADeclaredProperty",
     {kProperties, "Set", "ssv", {kAccessible, "Name", QVariant(QStringLiteral("x"))}},
     Verdict::Pass},
    {"SetWithoutAValue",
     {kProperties, "Set", "ss", {kAccessible, "Name"}},
     Verdict::WrongArguments},
    {"DoActionWithAnIndex", {"org.a11y.atspi.Action", "DoAction", "i", {0}}, Verdict::Pass},
    {"DoActionWithoutAnIndex",
     {"org.a11y.atspi.Action", "DoAction", "", {}},
     Verdict::WrongArguments},
    {"DoActionWithAString",
     {"org.a11y.atspi.Action", "DoAction", "s", {QStringLiteral("0")}},
     Verdict::WrongArguments},
    {"ChildWithoutAnIndex", {kAccessible, "GetChildAtIndex", "", {}}, Verdict::WrongArguments},
    {"ChildWithAnIndex", {kAccessible, "GetChildAtIndex", "i", {0}}, Verdict::Pass},
    {"ExtentsInTheirCoordinates",
     {"org.a11y.atspi.Component", "GetExtents", "u", {0u}},
     Verdict::Pass},
    {"ContainsWithEveryArgument",
     {"org.a11y.atspi.Component", "Contains", "iiu", {1, 2, 0u}},
     Verdict::Pass},
    {"ContainsWithoutTheCoordinates",
     {"org.a11y.atspi.Component", "Contains", "ii", {1, 2}},
     Verdict::WrongArguments},
    {"DeclaredWithoutArgumentsCalledWithOne",
     {kAccessible, "GetRole", "i", {0}},
     Verdict::WrongArguments},
    // The adaptor serves every interface's methods on any object.
    {"AnUndeclaredInterfacesMethod",
     {"org.a11y.atspi.Text", "GetText", "ii", {0, -1}},
     Verdict::WrongArguments},
    {"GetInterfacesUndeclared", {kAccessible, "GetInterfaces", "", {}}, Verdict::Pass},
    {"AnUndeclaredAccessibleMethodWithArguments",
     {kAccessible, "GetInterfaces", "i", {0}},
     Verdict::WrongArguments},
    {"IntrospectionIsNotTheAdaptors",
     {"org.freedesktop.DBus.Introspectable", "Introspect", "", {}},
     Verdict::Pass},
};

INSTANTIATE_TEST_SUITE_P(Guard, BridgeCall, testing::ValuesIn(kCalls),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
