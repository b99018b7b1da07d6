// The texture services the features call: kept apart from the reference
// bodies, whose header has a mapping record of the same name.
#include <gtest/gtest.h>

#include "texture_fixture.h"
#include "world/feature_texture.h"

namespace {

class TextureServicesTest : public TextureTest {};

TEST_F(TextureServicesTest, FeaturesGetMappingsFromTheTextures) {
    Texture* bare = NewTexture("bare");
    FeatureTextureMapping m{};
    EXPECT_FALSE(FeatureTextures.mapping(bare, &m));
    Texture* t = BmpTexture("mapped");
    ASSERT_EQ(t->LoadMedia(), 0);
    t->settings.realSizeU = 1;
    t->settings.scaleV = 3 * FIXED_ONE;
    ASSERT_TRUE(FeatureTextures.mapping(t, &m));
    EXPECT_EQ(m.level.right, 4);
    EXPECT_EQ(m.source.bottom, 4);
    EXPECT_EQ(m.realSizeU, 1);
    EXPECT_EQ(m.scaleV, 3 * FIXED_ONE);
    EXPECT_EQ(FeatureTextures.bitmap(t, 0), static_cast<const void*>(t->GetBitmap(0)));
    TextureDrawSettings d{};
    t->settings.transparent = 1;
    FeatureTextures.drawSettings(t, &d);
    EXPECT_EQ(d.transparent, 1);
    EXPECT_EQ(d.shaded, 1);
    EXPECT_EQ(d.scaleV, 3 * FIXED_ONE);
    t->UnloadMedia();
}

}  // namespace
