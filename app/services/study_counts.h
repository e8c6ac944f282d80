#pragma once
// Announces new sizes of the stored wrong book and collection, so that screens showing the counts (the
// home screen) follow saves that finish after the screen that started them has gone.
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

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

    // A practice session left and saved its lists: both counts at once, with the wrong book's ids when the
    // session knew the whole book.
    void announceSavedLists(const QString& lan, const QString& exam, int vehicleId, int wrongCount,
                            int collectionCount, const std::optional<QList<int>>& wrongIds) {
        emit listsSaved(lan, exam, vehicleId, wrongCount, collectionCount, wrongIds);
    }

signals:
    void wrongCountChanged(const QString& lan, const QString& exam, int vehicleId, int count);
    void collectionCountChanged(const QString& lan, const QString& exam, int vehicleId, int count);
    void listsSaved(const QString& lan, const QString& exam, int vehicleId, int wrongCount,
                    int collectionCount, const std::optional<QList<int>>& wrongIds);

private:
    using QObject::QObject;
};
