// For the recovery tests: a program that makes the seeded work (argument 1),
// writes its recovery copy into the folder (argument 2), says "written" and
// waits to be killed.
#include "app/Recovery.h"
#include "work/PictureCanvas.h"
#include "RecoveryWork.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || !AllocatePictureCanvas()) return 2;
    MakeSeededWork(static_cast<unsigned>(std::stoul(argv[1])));
    RecoverySession session(QString::fromLocal8Bit(argv[2]));
    session.writeNow();
    std::puts("written");
    std::fflush(stdout);
    for (;;) ::pause();
}
