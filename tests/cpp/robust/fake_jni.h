// A JNIEnv without a virtual machine, so that C++ tests can drive the native
// methods through their failure path too. It provides what the exception
// bridge uses (FindClass, ThrowNew, DeleteLocalRef), knows the classes the
// native methods throw, and records each exception as the virtual machine
// would hold it pending. Every other entry of its function table is null: a
// native method that reached for one would fault at once. Like the virtual
// machine, it takes no memory from the C++ heap when an exception is thrown,
// which may be exhausted then: the texts are kept in buffers of its own (a
// longer one is cut).
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstring>
#include <string>

class FakeJni {
public:
    FakeJni() noexcept {
        table_.FindClass = findClass;
        table_.ThrowNew = throwNew;
        table_.DeleteLocalRef = deleteLocalRef;
        link_.env.functions = &table_;
        link_.self = this;
    }
    FakeJni(const FakeJni&) = delete;
    FakeJni& operator=(const FakeJni&) = delete;

    JNIEnv* env() noexcept { return &link_.env; }

    // The pending exception: its class name and message ("" for none).
    bool pending() const noexcept { return pendingClass_[0] != 0; }
    std::string pendingClass() const { return pendingClass_; }
    std::string message() const { return message_; }

    // Misuses of JNI seen so far: an exception thrown while another was
    // pending, or a local class reference not deleted (or deleted twice).
    int thrownWhilePending() const noexcept { return thrownWhilePending_; }
    int liveLocalRefs() const noexcept { return liveLocalRefs_; }

private:
    // The JNIEnv handed out is the first member of a standard-layout Link, so
    // the callbacks find their FakeJni from the pointer they are given.
    struct Link {
        JNIEnv env;
        FakeJni* self;
    };
    static FakeJni& of(JNIEnv* env) noexcept { return *reinterpret_cast<Link*>(env)->self; }

    // A class reference is the address of the class's entry in classes_.
    static jclass JNICALL findClass(JNIEnv* env, const char* name) {
        FakeJni& self = of(env);
        for (const char*& known : self.classes_) {
            if (std::strcmp(name, known) != 0) continue;
            ++self.liveLocalRefs_;
            return reinterpret_cast<jclass>(&known);
        }
        self.raise("java/lang/NoClassDefFoundError", name);
        return nullptr;
    }
    static jint JNICALL throwNew(JNIEnv* env, jclass cls, const char* message) {
        FakeJni& self = of(env);
        for (const char*& known : self.classes_) {
            if (cls != reinterpret_cast<jclass>(&known)) continue;
            self.raise(known, message);
            return 0;
        }
        return -1;
    }
    static void JNICALL deleteLocalRef(JNIEnv* env, jobject ref) {
        if (ref) --of(env).liveLocalRefs_;
    }
    void raise(const char* cls, const char* message) noexcept {
        if (pending()) ++thrownWhilePending_;
        copy(pendingClass_, cls);
        copy(message_, message);
    }
    template <std::size_t N>
    static void copy(char (&to)[N], const char* from) noexcept {
        std::strncpy(to, from, N - 1);
        to[N - 1] = 0;
    }

    Link link_{};
    JNINativeInterface_ table_{};
    const char* classes_[3] = {"matlab/MathLibException", "java/lang/IllegalArgumentException",
                               "java/lang/OutOfMemoryError"};
    char pendingClass_[128] = {}, message_[4096] = {};
    int thrownWhilePending_ = 0, liveLocalRefs_ = 0;
};
