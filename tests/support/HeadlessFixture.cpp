// Headless scene fixture (see HeadlessFixture.h).
