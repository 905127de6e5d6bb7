#include "operation/param_location.h"

#include <gtest/gtest.h>

namespace quarn::operation {
namespace {

TEST(ParamLocation, NamesReadBackAsTheirLocation) {
  for (ParamLocation l : {ParamLocation::kQuery, ParamLocation::kPath, ParamLocation::kHeader, ParamLocation::kFormData,
                          ParamLocation::kVariable, ParamLocation::kCookie}) {
    EXPECT_EQ(ParseParamLocation(ParamLocationName(l)), l) << ParamLocationName(l);
  }
  EXPECT_EQ(ParamLocationName(ParamLocation::kFormData), "formData");
  EXPECT_EQ(ParamLocationName(ParamLocation::kPath), "path");
}

TEST(ParamLocation, AnyOtherNameIsTheQuery) {
  for (const char* name : {"", "Cookie", "Path", "formdata", "body"}) {
    EXPECT_EQ(ParseParamLocation(name), ParamLocation::kQuery) << name;
  }
}

}  // namespace
}  // namespace quarn::operation
