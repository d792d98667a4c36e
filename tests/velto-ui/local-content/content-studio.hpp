#pragma once
// The whole studio in the test's process, started against a local back end
// that serves its own content, on a small canvas; a recording of what goes
// out, and pictures held against each other cell by cell.

#include "served-content.hpp"
#include "startup-fixture.hpp"

#include "main/VTOBasic.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace content_test {

class ContentStudioTest : public startup_test::StartupTest {
protected:
	static constexpr int kCx = 640;
	static constexpr int kCy = 360;

	void SetUp() override;
	void TearDown() override;

	VTOBasic *studio() const;
	// Records until `frames` went out; the file, empty when none came.
	QString record(int frames);

	std::unique_ptr<vto::test::ServedContent> content;
	QString recordFolder;
};

// How far two pictures are, cell by cell of a 16 x 9 grid over both (each
// scaled to the other's size): the largest channel difference of the cells'
// mean colours. Cells touching `skip` (parts of the picture, as fractions of
// it) are left out; `compared`, when given, counts the others.
int farthestCell(const QImage &a, const QImage &b, const QList<QRectF> &skip = {}, int *compared = nullptr);

} // namespace content_test
