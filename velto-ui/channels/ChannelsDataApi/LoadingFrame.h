#pragma once
// One picture turning in steps of 60 degrees on a translucent dark box.

#include <QFrame>
#include <QImage>
#include <QString>
#include <QTimer>

#include <memory>

namespace Ui {
class LoadingFrame;
}

class LoadingFrame : public QFrame {
	Q_OBJECT

public:
	explicit LoadingFrame(QWidget *parent = nullptr);
	~LoadingFrame() override;

	void startLoading(const QString &file, int mssecond);
	int angle() const { return m_angle; }
	bool isRunning() const { return m_timer.isActive(); }

public slots:
	void setImage(QString file);
	void setTick(int mssecond = 300);
	void next();
	void start();
	void setTitleVisible(bool isVisible = true);

protected:
	void paintEvent(QPaintEvent *event) override;
	void changeEvent(QEvent *event) override;

private:
	std::unique_ptr<Ui::LoadingFrame> ui;
	QTimer m_timer;
	int m_tick = 300;
	QImage m_image;
	int m_angle = 0;
};
