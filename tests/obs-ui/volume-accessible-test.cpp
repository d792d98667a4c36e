/*
 * Checks that the accessibility factory makes an interface only when both the class name and the
 * object fit, by calling it directly and passing the result through Qt's cache.
 */
#include "run-program.hpp"

#include <harness/test-env.h>

#include <QAccessibleInterface>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

TEST(VolumeSliderAccessibility, OnlyTheMixerSliderGetsItsInterface)
{
	vto::test::app();
	QSlider slider;
	QObject plain;

	QAccessibleInterface *volume = volume_slider_accessible_factory("VolumeSlider", &slider);
	ASSERT_NE(volume, nullptr);
	// Qt's cache owns interfaces from here on.
	const QAccessible::Id id = QAccessible::registerAccessibleInterface(volume);
	EXPECT_EQ(volume->role(), QAccessible::Slider);
	EXPECT_EQ(volume->object(), &slider);
	EXPECT_TRUE(volume->text(QAccessible::Name).isEmpty());
	QAccessible::deleteAccessibleInterface(id);

	// The right object under another class name, a plain QObject and null must each give null.
	EXPECT_EQ(volume_slider_accessible_factory("QSlider", &slider), nullptr);
	EXPECT_EQ(volume_slider_accessible_factory("VolumeSlider", &plain), nullptr);
	EXPECT_EQ(volume_slider_accessible_factory("VolumeSlider", nullptr), nullptr);
}

} // namespace
