/*
 * Raising a GIF error throws a GIFException that is still caught as the platform Exception and
 * keeps the message text.
 */
#include <gtest/gtest.h>

#include "gifcodec/GifError.h"

using namespace clipmint;

TEST(GifError, RaiseCarriesTheTextAndIsAPlatformException) {
    try {
        RaiseGifError(gifmsg::sOutOfData);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(dynamic_cast<const GIFException*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "Premature end of data");
    }
}
