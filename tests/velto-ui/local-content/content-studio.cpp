#include "content-studio.hpp"

#include "config-paths.hpp"
#include "main/VTOOutputHandler.h"
#include "virtual-template/CategoryVirtualTemplate.h"
#include "window-basic-main-outputs.hpp"

#include <harness/frames.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>

#include <QFileInfo>

#include <obs.h>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace content_test {

void ContentStudioTest::SetUp()
{
	StartupTest::SetUp();
	// As the program's start does: downloads go below the user's folder.
	vto_set_config_path(get_config_path);
	content = std::make_unique<vto::test::ServedContent>();
	ASSERT_TRUE(content->ok());
	recordFolder = vto::test::makeTempDir("recordings");
	const QByteArray profile = QStringLiteral("[Video]\nBaseCX=%1\nBaseCY=%2\nOutputCX=%1\nOutputCY=%2\n"
						  "FPSType=2\nFPSNum=10\nFPSDen=1\n"
						  "[SimpleOutput]\nFilePath=%3\nRecFormat2=mkv\nRecQuality=Stream\n")
					   .arg(kCx)
					   .arg(kCy)
					   .arg(recordFolder)
					   .toUtf8();
	startWindow(profile.constData());
	if (HasFatalFailure())
		return;
	// What the user edits goes out at once: no studio mode in between.
	window()->SetPreviewProgramMode(false);
	// As the studio's own application start fetches the catalogues.
	CategoryVirtualTemplate::registerOnce();
	vto::rsm::getResourceManager()->downloadAll();
}

void ContentStudioTest::TearDown()
{
	StartupTest::TearDown();
	content.reset();
	vto_set_config_path(nullptr);
}

VTOBasic *ContentStudioTest::studio() const
{
	return qobject_cast<VTOBasic *>(window());
}

QString ContentStudioTest::record(int frames)
{
	OBSBasic *main = window();
	main->StartRecording();
	BasicOutputHandler *handler = main->OutputHandler() ? main->OutputHandler()->horizontalHandler() : nullptr;
	if (!handler || !vto::test::waitUntil([&] { return obs_output_active(handler->fileOutput); }, 10s))
		return {};
	const bool went =
		vto::test::waitUntil([&] { return obs_output_get_total_frames(handler->fileOutput) >= frames; }, 30s);
	main->StopRecording();
	if (!went || !vto::test::waitUntil([&] { return !obs_output_active(handler->fileOutput); }, 15s))
		return {};
	const QString path = QString::fromStdString(handler->lastRecordingPath.get());
	return QFileInfo(path).size() > 0 ? path : QString();
}

int farthestCell(const QImage &a, const QImage &b, const QList<QRectF> &skip, int *compared)
{
	constexpr int columns = 16, rows = 9;
	const QImage one = a.convertToFormat(QImage::Format_RGB888);
	const QImage two = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
				   .convertToFormat(QImage::Format_RGB888);
	const QList<QColor> first = vto::test::cellMeans(one, columns, rows),
			    second = vto::test::cellMeans(two, columns, rows);
	int farthest = 0, count = 0;
	for (int row = 0; row < rows; ++row)
		for (int column = 0; column < columns; ++column) {
			const QRectF cell(double(column) / columns, double(row) / rows, 1.0 / columns, 1.0 / rows);
			if (std::any_of(skip.begin(), skip.end(),
					[&](const QRectF &part) { return part.intersects(cell); }))
				continue;
			const QColor &p = first[row * columns + column], &q = second[row * columns + column];
			farthest = std::max({farthest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
					     std::abs(p.blue() - q.blue())});
			++count;
		}
	if (compared)
		*compared = count;
	return farthest;
}

} // namespace content_test
