#pragma once
// The now-playing panel at the top of the music dock: the cover blurred as
// its background, the cover itself as a small rounded square with the
// equalizer while the song plays, and the title and producer below it.
// Dragging it with the left button moves the dock.

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>

class QGraphicsBlurEffect;
class QLabel;
class QMovie;
class QVBoxLayout;
class VTOBgmItemCoverImage;
class VTOScrollingLabel;

class VTOBgmItemCoverView : public QFrame {
	Q_OBJECT

public:
	explicit VTOBgmItemCoverView(QWidget *parent = nullptr);
	~VTOBgmItemCoverView() override;

	// An empty path keeps the cover shown; an unreadable file shows none.
	void SetImage(const QString &path);
	void SetImage(const QImage &image);
	void SetTitleAndProducer(const QString &title, const QString &producer);
	void SetPlaying(bool playing);

	QString CoverPath() const { return coverPath; }

signals:
	// While the left button drags the panel: the cursor's travel since the press.
	void CoverPressed(QPoint point);

public slots:
	void ResizeUI();

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	struct Form {
		QVBoxLayout *verticalLayout = nullptr;
		VTOBgmItemCoverImage *backgroundLabel = nullptr;
		void setupUi(QFrame *form);
	};

	void PlaceEqualizer();

	std::unique_ptr<Form> ui;
	VTOBgmItemCoverImage *imageLabel = nullptr;
	VTOScrollingLabel *titleLabel = nullptr;
	VTOScrollingLabel *producerLabel = nullptr;
	QGraphicsBlurEffect *blurEffect = nullptr;
	QLabel *playingLabel = nullptr;
	QFrame *titleFrame = nullptr;
	QFrame *producerFrame = nullptr;
	QMovie *playingMovie = nullptr;
	QString coverPath;
	QPoint pressPos;
	bool pressed = false;
};
