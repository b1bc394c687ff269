// Machine code placed and run: small routines as the code generator writes
// them (data read relative to the instruction, values at absolute addresses,
// a call through a register, a comparison and a conditional move), and the
// pool of executable pages under many routines, large ones and threads.
#include "kvMath/vm/x86/Assembler.h"
#include "kvMath/vm/x86/CodeMemory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kv::x86 {

namespace {

using TRoutine = long double (*)();

// The assembled routine in executable pages, given back as it goes.
class TPlaced {
public:
    explicit TPlaced(TAssembler& a)
    {
        if (a.Resolve())
            FCode = PlaceCode(a.Code());
    }
    ~TPlaced() { ReleaseCode(FCode); }
    TPlaced(const TPlaced&) = delete;
    TPlaced& operator=(const TPlaced&) = delete;

    const void* Code() const { return FCode; }
    long double operator()() const { return reinterpret_cast<TRoutine>(FCode)(); }

private:
    void* FCode = nullptr;
};

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// A routine returning value, from its own data.
void ReturnConstant(TAssembler& a, const long double& value)
{
    const TLabel data = a.NewLabel();
    a.Fld(Tword(data));
    a.Ret();
    a.AlignData(16);
    a.Bind(data);
    a.Embed(&value, 10);
}

long double Twice(long double x) { return 2 * x; }

TEST(X86CodeMemory, RunsRoutinesAsTheGeneratorWritesThem)
{
    static long double x = 1.25L, y = -3.0L;
    const struct {
        const char* what;
        void (*emit)(TAssembler&);
        long double expected;
    } cases[] = {
        {"a constant of its own", [](TAssembler& a) { ReturnConstant(a, x); }, 1.25L},
        {"a sum of values at absolute addresses",
         [](TAssembler& a) {
             a.Mov(Rax, reinterpret_cast<int64_t>(&x));
             a.Fld(Tword(Rax));
             a.Mov(Rax, reinterpret_cast<int64_t>(&y));
             a.Fld(Tword(Rax));
             a.Faddp(St1);
             a.Ret();
         },
         -1.75L},
        {"a routine called through a register, its argument on the stack",
         [](TAssembler& a) {
             a.Sub(Rsp, 40); // 16-aligned at the call
             a.Mov(Rax, reinterpret_cast<int64_t>(&y));
             a.Fld(Tword(Rax));
             a.Fstp(Tword(Rsp));
             a.Mov(Rax, reinterpret_cast<int64_t>(&Twice));
             a.Call(Rax);
             a.Add(Rsp, 40);
             a.Ret();
         },
         -6.0L},
        {"the larger of two by a comparison and a conditional move",
         [](TAssembler& a) {
             a.Mov(Rax, reinterpret_cast<int64_t>(&x));
             a.Fld(Tword(Rax));
             a.Mov(Rax, reinterpret_cast<int64_t>(&y));
             a.Fld(Tword(Rax)); // y x
             a.Fcomi(St1);
             a.Fcmov(TCondition::Below, St1);
             a.Fstp(St1);
             a.Ret();
         },
         1.25L},
        {"a truth value through a byte register and a jump over what it skips",
         [](TAssembler& a) {
             const TLabel done = a.NewLabel();
             a.Mov(Rax, reinterpret_cast<int64_t>(&y));
             a.Mov(Ecx, Dword(Rax, 6));
             a.Shr(Ecx, 31); // the sign
             a.Test(Ecx, Ecx);
             a.Set(TCondition::NotEqual, Al);
             a.Movzx(Eax, Al);
             a.Sub(Rsp, 8);
             a.Mov(Dword(Rsp), Eax);
             a.Fild(Dword(Rsp));
             a.Add(Rsp, 8);
             a.Cmp(Ecx, 0);
             a.Jump(TCondition::NotEqual, done);
             a.Fchs();
             a.Bind(done);
             a.Ret();
         },
         1.0L},
    };
    for (const auto& c : cases) {
        TAssembler a;
        c.emit(a);
        const TPlaced routine(a);
        ASSERT_NE(routine.Code(), nullptr) << c.what;
        EXPECT_TRUE(SameBits(routine(), c.expected)) << c.what;
    }
}

// The permissions of the mapping that holds an address, as the kernel lists them.
std::string Permissions(const void* p)
{
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<uintptr_t>(p);
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::string permissions;
        fields >> std::hex >> from >> dash >> to >> permissions;
        if (at >= from && at < to)
            return permissions;
    }
    return "unmapped";
}

TEST(X86CodeMemory, RunsFromPagesThatCannotBeWritten)
{
    TAssembler a;
    ReturnConstant(a, 2.0L);
    const TPlaced routine(a);
    ASSERT_NE(routine.Code(), nullptr);
    EXPECT_EQ(Permissions(routine.Code()), "r-xs");
    EXPECT_EQ(routine(), 2.0L);
}

// Many routines at once, some given back and their room taken again, and one
// larger than a block: each runs its own code.
TEST(X86CodeMemory, KeepsEachRoutineApart)
{
    std::vector<long double> values(3000);
    std::vector<std::unique_ptr<TPlaced>> routines(values.size());
    TAssembler a;
    const auto place = [&](std::size_t i) {
        values[i] = static_cast<long double>(i) + 0.5L;
        a.Clear();
        for (std::size_t k = 0; k < i % 7; ++k) // routines of different sizes
            a.Fld1(), a.Fstp(St0);
        ReturnConstant(a, values[i]);
        routines[i] = std::make_unique<TPlaced>(a);
    };
    for (std::size_t i = 0; i < values.size(); ++i)
        place(i);
    for (std::size_t i = 0; i < values.size(); i += 2)
        routines[i].reset();
    for (std::size_t i = 0; i < values.size(); i += 4)
        place(i);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (routines[i]) {
            ASSERT_EQ((*routines[i])(), values[i]) << i;
        }
    }

    a.Clear();
    for (int k = 0; k < 40000; ++k) // 160 KB
        a.Fld1(), a.Fstp(St0);
    ReturnConstant(a, values[1]);
    const TPlaced large(a);
    ASSERT_NE(large.Code(), nullptr);
    EXPECT_EQ(large(), values[1]);
}

// Room given back holds traps until code is placed there again.
TEST(X86CodeMemory, TrapsWhereCodeWasGivenBack)
{
    TAssembler a;
    ReturnConstant(a, 3.0L);
    const TPlaced kept(a);
    auto given = std::make_unique<TPlaced>(a);
    const auto* code = static_cast<const uint8_t*>(given->Code());
    ASSERT_NE(code, nullptr);
    given.reset(); // the block stays: kept is in it
    EXPECT_EQ(code[0], 0xCC);
    EXPECT_EQ(kept(), 3.0L);
}

// After fork, parent and child each place and give back code of their own
// without touching the other's: the pages they share at first are copied.
TEST(X86CodeMemory, GivesAForkedChildCodeOfItsOwn)
{
    TAssembler a;
    ReturnConstant(a, 1.0L);
    auto inherited = std::make_unique<TPlaced>(a);
    ASSERT_NE(inherited->Code(), nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ran = (*inherited)() == 1.0L;
        inherited.reset(); // traps where it was, in the child's copy
        a.Clear();
        ReturnConstant(a, 2.0L);
        const TPlaced own(a); // where the inherited code was, likely
        _exit(ran && own() == 2.0L ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ((*inherited)(), 1.0L);
}

TEST(X86CodeMemory, ServesThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            TAssembler a;
            for (int i = 0; i < 400; ++i) {
                const long double value = t * 1000 + i;
                a.Clear();
                ReturnConstant(a, value);
                const TPlaced first(a);
                const TPlaced second(a);
                wrong[t] += first() != value || second() != value;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

} // namespace

} // namespace kv::x86
