// The float trigonometry is one implementation on every platform (engine/base/CMakeLists.txt): the same
// inputs give the same bits on the desktop and in the browser build, and Bullet's integration uses it too.
// The expected values are the browser's (musl's); the desktop's own C library differs in the last bit for
// about one input in a hundred (sinf, cosf) to one in seven (tanf) over everyday angles.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

/// FNV-1a over the bits of each result.
struct Digest
{
    uint64_t h = 1469598103934665603ull;
    void Add(float f)
    {
        uint32_t u = Bits(f);
        for (int i = 0; i < 4; ++i) {
            h ^= (u >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
};

// Through a volatile, so the compiler cannot fold a call with a constant argument its own way.
float Opaque(float x)
{
    volatile float v = x;
    return v;
}

TEST(Trig, InputsWhereTheCLibrariesDisagreeGiveTheSameBitsEverywhere)
{
    struct Case
    {
        const char* name;
        float (*f)(float);
        float x;
        uint32_t bits; // musl's result; glibc's is one unit in the last place away
    };
    const Case CASES[] = {
        {"sinf", [](float x) { return std::sin(x); }, -0x1.39c29p+4f, 0xbf307246u},
        {"cosf", [](float x) { return std::cos(x); }, -0x1.3edd3p+4f, 0x3ef1921cu},
        {"tanf", [](float x) { return std::tan(x); }, -0x1.3fb646p+4f, 0xc0088724u},
        {"asinf", [](float x) { return std::asin(x); }, -0x1.ff9096p-1f, 0xbfc3c8afu},
        {"acosf", [](float x) { return std::acos(x); }, -1.0f, 0x40490fdau},
        {"atanf", [](float x) { return std::atan(x); }, -0x1.8e6666p+2f, 0xbfb4ac82u},
        {"atan2f", [](float y) { return std::atan2(y, Opaque(0.75f)); }, -0x1.23d70ap+4f, 0xbfc3cd3eu},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(Bits(c.f(Opaque(c.x))), c.bits) << c.name << "(" << c.x << ")";
}

TEST(Trig, EveryFunctionGivesTheSameBitsOverItsRange)
{
    struct Case
    {
        const char* name;
        float (*f)(float);
        float lo, hi;
        uint64_t digest; // of 40001 results from lo to hi
    };
    const Case CASES[] = {
        {"sinf", [](float x) { return std::sin(x); }, -20.0f, 20.0f, 0xa06f0af6d86f24adull},
        {"sinf, large", [](float x) { return std::sin(x); }, 1e3f, 1e9f, 0xf118148116f8276aull},
        {"cosf", [](float x) { return std::cos(x); }, -20.0f, 20.0f, 0xe603c9dba431183dull},
        {"tanf", [](float x) { return std::tan(x); }, -20.0f, 20.0f, 0xff038e3d70c11f5full},
        {"asinf", [](float x) { return std::asin(x); }, -1.0f, 1.0f, 0xbe261842f816d158ull},
        {"acosf", [](float x) { return std::acos(x); }, -1.0f, 1.0f, 0x3cafac7b230a7c4dull},
        {"atanf", [](float x) { return std::atan(x); }, -20.0f, 20.0f, 0xb288ea6f16827dffull},
        {"atan2f", [](float y) { return std::atan2(y, Opaque(-0.75f)); }, -20.0f, 20.0f,
         0x412c3a86060e29a2ull},
    };
    constexpr int STEPS = 40000;
    for (const Case& c : CASES) {
        Digest d;
        for (int i = 0; i <= STEPS; ++i)
            d.Add(c.f(Opaque(c.lo + (c.hi - c.lo) * (static_cast<float>(i) / STEPS))));
        EXPECT_EQ(d.h, c.digest) << c.name << std::hex << " digest 0x" << d.h;
    }
}

TEST(Trig, SineAndCosineTogetherEqualEachAlone)
{
    // The compiler may merge a sinf and a cosf of one angle into one sincosf call.
    for (int i = -20000; i <= 20000; ++i) {
        float x = Opaque(static_cast<float>(i) / 1000.0f), s, c;
        sincosf(x, &s, &c);
        ASSERT_EQ(Bits(s), Bits(std::sin(x))) << x;
        ASSERT_EQ(Bits(c), Bits(std::cos(x))) << x;
    }
}

TEST(Trig, BulletTurnsABodyWithTheSameSine)
{
    // Bullet's integration (inside its own library) turns a body by sinf and cosf of half the step's angle:
    // with a step of 2 s that angle is the angular speed itself, here inputs where the C libraries disagree.
    struct Case
    {
        float speed;       // about x, radians per second
        uint32_t qx, m12;  // bits of the turned rotation's x and of its matrix's row 1, column 2
    };
    const Case CASES[] = {
        {0x1.851eb8p-4f, 0x3dc2447au, 0xbe416439u},
        {0x1.1a9fbep-3f, 0x3e0cdd28u, 0xbe8b8654u},
        {0x1.d4fdf4p-3f, 0x3e6873aau, 0xbee26227u},
    };
    btSphereShape sphere(0.5f);
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &sphere, btVector3(1, 1, 1)));
    for (const Case& c : CASES) {
        body.setAngularVelocity(btVector3(Opaque(c.speed), 0, 0));
        btTransform turned;
        body.predictIntegratedTransform(2.0f, turned);
        EXPECT_EQ(Bits(turned.getRotation().x()), c.qx) << c.speed;
        EXPECT_EQ(Bits(turned.getBasis()[1][2]), c.m12) << c.speed;
    }
}

TEST(Trig, BulletIntegratesATumblingBodyToTheSamePose)
{
    // A free body turning about a slanted axis, with gravity, damping and the gyroscopic term, for 4 s. The
    // start angles go through Opaque: a compiler may fold the sines of literal angles at build time, and gcc
    // and clang do not fold the same calls (docs/DETERMINISM.md).
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape box(btVector3(0.5f, 0.25f, 1.0f));
    btVector3 inertia;
    box.calculateLocalInertia(2.0f, inertia);
    btDefaultMotionState motion(
        btTransform(btQuaternion(Opaque(0.1f), Opaque(0.2f), Opaque(0.3f)), btVector3(0, 10, 0)));
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(2.0f, &motion, &box, inertia));
    body.setAngularVelocity(btVector3(1.3f, -2.1f, 0.7f));
    body.setDamping(0.0f, 0.05f);
    world.addRigidBody(&body);
    for (int i = 0; i < 240; ++i)
        world.stepSimulation(1.0f / 60.0f, 4, 1.0f / 120.0f);
    const btTransform& t = body.getWorldTransform();
    Digest d;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            d.Add(t.getBasis()[row][col]);
    for (int axis = 0; axis < 3; ++axis)
        d.Add(t.getOrigin()[axis]);
    world.removeRigidBody(&body);
    EXPECT_EQ(d.h, 0x23603a5b47cc0e8eull) << std::hex << "digest 0x" << d.h;
}

} // namespace
