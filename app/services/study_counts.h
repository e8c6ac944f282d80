#pragma once
// Announces new sizes of the stored wrong book and collection, so that screens showing the counts (the
// home screen) follow saves that finish after the screen that started them has gone.
#include <QObject>
#include <QString>

class StudyCounts : public QObject {
    Q_OBJECT
public:
    static StudyCounts* instance();

    // The wrong book of (`lan`, `exam`, `vehicleId`) now holds `count` questions.
    void announceWrongCount(const QString& lan, const QString& exam, int vehicleId, int count) {
        emit wrongCountChanged(lan, exam, vehicleId, count);
    }
    void announceCollectionCount(const QString& lan, const QString& exam, int vehicleId, int count) {
        emit collectionCountChanged(lan, exam, vehicleId, count);
    }

signals:
    void wrongCountChanged(const QString& lan, const QString& exam, int vehicleId, int count);
    void collectionCountChanged(const QString& lan, const QString& exam, int vehicleId, int count);

private:
    using QObject::QObject;
};
