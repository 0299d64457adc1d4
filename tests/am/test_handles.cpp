/*
 * Tests the reference-counted File and Image handles, the pixel storage of ImageObject, and the
 * cache and codec table of ImageManager. The helpers build files in memory: fileOf copies a string
 * into a heap buffer held by a FileObject, and pngFile encodes a small PNG with one chosen sample.
 * The handle tests follow use counts through copying, assignment, release and reset, and match the
 * exact messages thrown when a null handle is dereferenced. The cache tests show that loads of one
 * name share a decoded object only while outside handles exist, that cached images refuse writes,
 * and that unique, removed or detached images are writable.
 */
#include "am_file.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_imagemanager.h"

#include "ts_exception.h"
#include "ts_image_writer.h"
#include "ts_log_capture.h"

#include "zlv_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using zolvane::am::File;
using zolvane::am::FileObject;
using zolvane::am::Image;
using zolvane::am::ImageManager;
using zolvane::am::ImageObject;
using zolvane::test::exceptionMessage;
using zolvane::test::LogCapture;

namespace {

File fileOf(const std::string& name, const std::string& bytes)
{
    // No delete follows the buffer here, so freeing it falls to the FileObject's last handle.
    auto* data = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    return File(new FileObject(name, data, static_cast<int32_t>(bytes.size())));
}

File pngFile(const std::string& name, unsigned char blue)
{
    zolvane::test::PngSpec spec;
    spec.width = 2;
    // Two pixels wide, eight samples, so four bytes per pixel over a 2x1 image. The tests read
    // blue back as the first decoded byte, so the decoder puts this third sample first.
    spec.samples = {1, 2, blue, 4, 5, 6, 7, 8};
    return fileOf(name, zolvane::test::makePng(spec));
}

} // namespace

// ---- file handles --------------------------------------------------------------------------

TEST(FileHandleTest, CopiesShareTheBytesUntilTheLastOneGoes)
{
    File first = fileOf("a.txt", "abc");
    const unsigned char* bytes = first->getData();
    // A heap handle lets reset() below destroy the last reference at a chosen point.
    auto second = std::make_unique<File>(first);
    EXPECT_EQ(first.useCount(), 2);
    // The bytes outlive first because second still counts them.
    first.release();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ((*second)->getData(), bytes);
    EXPECT_EQ((*second)->getSize(), 3);
    EXPECT_EQ(second->useCount(), 1);
    second.reset(); // ASan reports a leak or a double free here if the counting is wrong
}

TEST(FileHandleTest, AssignmentCountsOnlyRealChanges)
{
    File a = fileOf("a", "1");
    File b = a;
    File& self = a;
    // Self-assignment through a reference must leave the count at 2.
    a = self;
    EXPECT_EQ(a.useCount(), 2);
    a = b; // same holder
    EXPECT_EQ(a.useCount(), 2);

    File c = fileOf("c", "3");
    // a leaves the holder it shared with b and joins c's, so b drops from 2 to 1 and c rises from
    // 1 to 2.
    a = c;
    EXPECT_EQ(a->getName(), "c");
    EXPECT_EQ(b.useCount(), 1);
    EXPECT_EQ(c.useCount(), 2);

    a = File();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(c.useCount(), 1);

    // A raw pointer is adopted with a count of 1. A default FileObject has size 0 and null data.
    a = new FileObject();
    EXPECT_EQ(a.useCount(), 1);
    EXPECT_EQ(a->getSize(), 0);
    EXPECT_EQ(a->getData(), nullptr);
    a.reset(nullptr);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(File(nullptr).isNull());
}

TEST(FileHandleTest, NullHandleDereferenceThrows)
{
    File null;
    // The two operators throw different texts: "->" adds " - " and "*" does not, and both are
    // matched exactly.
    EXPECT_EQ(exceptionMessage([&] { (void)null->getSize(); }),
              "File::operator->() - Attempt to dereference (NULL)FileObject!");
    EXPECT_EQ(exceptionMessage([&] { (void)(*null).getSize(); }),
              "File::operator*() Attempt to dereference (NULL)FileObject!");
}

// ---- image objects and handles -------------------------------------------------------------

TEST(ImageObjectTest, SizesAndPixelOwnership)
{
    ImageObject empty;
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getName(), "");
    EXPECT_EQ(empty.getManager(), nullptr);

    ImageObject image(5, 3);
    ASSERT_NE(image.getData(), nullptr);
    // 5 x 3 pixels x 4 bytes = 60.
    EXPECT_EQ(image.getByteSize(), 60u);
    // Writing index 59 shows the allocation covers every byte, and a sanitizer would flag a
    // shorter one.
    image.getWriteData()[59] = 7; // the last byte belongs to the image

    // A zero width leaves no pixel buffer but keeps the height.
    image.resize(0, 4);
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getHeight(), 4);
    image.resize(2, 2);
    // 2 x 2 x 4 = 16 bytes.
    EXPECT_EQ(image.getByteSize(), 16u);

    auto* pixels = new unsigned char[4]{1, 2, 3, 4};
    // setData adopts the buffer, since no delete follows.
    image.setData(1, 1, pixels);
    EXPECT_EQ(image.getData(), pixels);

    ImageObject adopted(1, 1, new unsigned char[4]{9, 9, 9, 9}, nullptr, "mem");
    EXPECT_EQ(adopted.getData()[0], 9);
    EXPECT_EQ(adopted.getName(), "mem");

    EXPECT_EQ(exceptionMessage([] { ImageObject bad(-1, 5); }), "ImageObject; invalid size (-1 x 5)");
}

TEST(ImageHandleTest, CountingAndNullDereference)
{
    Image a(new ImageObject(1, 1));
    Image b = a;
    a = b;
    EXPECT_EQ(a.useCount(), 2);
    Image c(new ImageObject(2, 2));
    // a drops to 1 when b leaves it, and c rises to 2.
    b = c;
    EXPECT_EQ(a.useCount(), 1);
    EXPECT_EQ(c.useCount(), 2);
    b.reset();
    EXPECT_EQ(c.useCount(), 1);

    Image null;
    // A const reference exercises the const overloads, which throw the same texts.
    const Image& constNull = null;
    EXPECT_EQ(exceptionMessage([&] { (void)null->getWidth(); }),
              "Image::operator->() - Attempt to dereference (NULL)ImageObject!");
    EXPECT_EQ(exceptionMessage([&] { (void)constNull->getWidth(); }),
              "Image::operator->() - Attempt to dereference (NULL)ImageObject!");
    EXPECT_EQ(exceptionMessage([&] { (void)(*null).getWidth(); }),
              "Image::operator*() Attempt to dereference (NULL)ImageObject!");
    EXPECT_EQ(exceptionMessage([&] { (void)(*constNull).getWidth(); }),
              "Image::operator*() Attempt to dereference (NULL)ImageObject!");
}

// ---- the cache -----------------------------------------------------------------------------

TEST(ImageCacheTest, SharedLoadsDecodeOnceAndLeaveWithTheLastHandle)
{
    ImageManager manager;
    Image first = manager.loadImage("a.png", pngFile("a.png", 3));
    // A cache hit ignores the bytes it is given, even garbage.
    Image second = manager.loadImage("a.png", fileOf("a.png", "not a png"));
    EXPECT_EQ(&*first, &*second);
    EXPECT_EQ(first.useCount(), 3); // two handles and the cache's own
    EXPECT_EQ(first->getManager(), &manager);
    EXPECT_EQ(first->getName(), "a.png");
    EXPECT_EQ(first->getData()[0], 3);

    first.release();
    EXPECT_FALSE(manager.findImage("a.png").isNull());
    // The cache's own reference does not keep the entry: when the last outside handle goes, the
    // entry goes with it.
    second.release();
    EXPECT_TRUE(manager.findImage("a.png").isNull());

    // Gone from the cache, so the next load decodes again.
    EXPECT_EQ(exceptionMessage([&] { manager.loadImage("a.png", fileOf("a.png", "not a png")); }),
              "[loadPNG] Not a png-file! Header is wrong!");
    // A decode that throws leaves no entry behind.
    EXPECT_TRUE(manager.findImage("a.png").isNull());
    Image third = manager.loadImage("a.png", pngFile("a.png", 99));
    EXPECT_EQ(third->getData()[0], 99);
}

TEST(ImageCacheTest, CachedImagesAreReadOnlyUniqueOnesAreNot)
{
    ImageManager manager;
    Image cached = manager.loadImage("a.png", pngFile("a.png", 3));
    // Objects held by the cache refuse write access.
    EXPECT_EQ(exceptionMessage([&] { cached->getWriteData(); }), "ImageObbject::getWriteData, Access not allowed!");
    const Image& constCached = cached;
    EXPECT_EQ(exceptionMessage([&] { constCached->getWriteData(); }),
              "ImageObbject::getWriteData, Access not allowed!");

    // The third argument asks for an uncached copy with its own decode, a count of 1 and no
    // manager. It is writable and leaves the cached entry in place, as the checks below show.
    Image u1 = manager.loadImage("a.png", pngFile("a.png", 50), true);
    Image u2 = manager.loadImage("a.png", pngFile("a.png", 60), true);
    EXPECT_NE(&*u1, &*u2);
    EXPECT_NE(&*u1, &*cached);
    EXPECT_EQ(u1.useCount(), 1);
    EXPECT_EQ(u1->getManager(), nullptr);
    EXPECT_EQ(u1->getData()[0], 50);
    EXPECT_EQ(u2->getData()[0], 60);
    u1->getWriteData()[0] = 1;
    EXPECT_EQ(cached->getData()[0], 3);
    EXPECT_EQ(&*manager.findImage("a.png"), &*cached);
}

TEST(ImageCacheTest, RemovedAndDetachedImagesLiveOnWritable)
{
    Image kept;
    {
        ImageManager manager;
        Image a = manager.loadImage("a.png", pngFile("a.png", 3));
        // Removing drops the cache's reference, so the count goes from 2 to 1 and writes are
        // allowed again.
        manager.removeImage("a.png");
        EXPECT_TRUE(manager.findImage("a.png").isNull());
        EXPECT_EQ(a.useCount(), 1);
        EXPECT_NE(a->getWriteData(), nullptr);
        // Removing a name that is no longer cached throws.
        EXPECT_EQ(exceptionMessage([&] { manager.removeImage("a.png"); }),
                  "ImageManager::removeImage, Image a.png not found!");

        // kept outlives the manager, whose destruction detaches the image instead of leaving it
        // read-only.
        kept = manager.loadImage("b.png", pngFile("b.png", 4));
    }
    // The manager is gone; its image was detached.
    EXPECT_EQ(kept->getManager(), nullptr);
    EXPECT_EQ(kept.useCount(), 1);
    kept->getWriteData()[0] = 5;
    EXPECT_EQ(kept->getData()[0], 5);
}

TEST(ImageCacheTest, FailedDecodeCachesNothing)
{
    ImageManager manager;
    // There is no bmp codec. The tga codec is found but throws. A null File reaches the png
    // decoder and fails its header check.
    EXPECT_EQ(exceptionMessage([&] { manager.loadImage("x.bmp", fileOf("x.bmp", "BM")); }),
              "ImageManager::loadImage, No decoder found for x.bmp");
    EXPECT_EQ(exceptionMessage([&] { manager.loadImage("x.tga", fileOf("x.tga", "tga")); }),
              "[ImageCodec] TGA-reader is not done yet!");
    EXPECT_EQ(exceptionMessage([&] { manager.loadImage("x.png", File()); }),
              "[loadPNG] Not a png-file! Header is wrong!");
    EXPECT_TRUE(manager.findImage("x.tga").isNull());
    EXPECT_TRUE(manager.findImage("x.png").isNull());
}

TEST(ImageCodecTableTest, ExtensionsPickCodecs)
{
    ImageManager manager;
    struct Case {
        const char* name;
        const char* extension;
        const char* codec; // the codec's own extension, or null for none
    };
    // The extension is the text after the last dot even across a slash, so "dir.old/image" gives
    // "old/image". A trailing dot gives "". The codec lookup ignores case, and "jpeg" has no
    // codec.
    const Case cases[] = {
        {"a.png", "png", "png"},     {"a.PNG", "PNG", "png"},
        {"photo.jpg", "jpg", "jpg"}, {"photo.JpG", "JpG", "jpg"},
        {"a.jpeg", "jpeg", nullptr}, {"a.tga", "tga", "tga"},
        {"a", "", nullptr},          {"dir.old/image", "old/image", nullptr},
        {"a.tar.png", "png", "png"}, {"trailing.", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageManager::getExtension(c.name), c.extension);
        zolvane::am::ImageCodec* codec = manager.getCodec(ImageManager::getExtension(c.name));
        if (c.codec) {
            ASSERT_NE(codec, nullptr);
            EXPECT_EQ(codec->getExtension(), c.codec);
        } else {
            EXPECT_EQ(codec, nullptr);
        }
    }
}

TEST(ImageCodecTableTest, OnlyPngEncodes)
{
    ImageManager manager;
    Image image(new ImageObject(2, 2));
    // 2 x 2 pixels x 4 bytes = 16 bytes.
    std::fill(image->getWriteData(), image->getWriteData() + 16, 200);

    File png = manager.encodeImage("out/x.png", image);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png->getName(), "out/x.png");
    // More than 8 bytes means more than the PNG signature alone.
    EXPECT_GT(png->getSize(), 8);
    EXPECT_TRUE(manager.encodeImage("x.jpg", image).isNull());
    EXPECT_TRUE(manager.encodeImage("x.tga", image).isNull());
    EXPECT_TRUE(manager.encodeImage("x.gif", image).isNull());
    EXPECT_TRUE(manager.encodeImage("x", image).isNull());

    // Encoding needs write access to the image, so a cached image fails with getWriteData's
    // message.
    Image cached = manager.loadImage("c.png", png);
    EXPECT_EQ(exceptionMessage([&] { manager.encodeImage("y.png", cached); }),
              "ImageObbject::getWriteData, Access not allowed!");
    // A null image fails at operator*, before any codec runs.
    EXPECT_EQ(exceptionMessage([&] { manager.encodeImage("y.png", Image()); }),
              "Image::operator*() Attempt to dereference (NULL)ImageObject!");
}
