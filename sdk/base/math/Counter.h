// Counters: a step position 0..steps mapped onto a value from a start to an end along a
// linear, quadratic, logarithmic or quarter-sine curve. Plain values, copied by assignment.
#pragma once

namespace VostGameSDK4th::Base::Math {

class ICounter {
 public:
  virtual void Set(int start, int end, int steps) = 0;
  virtual int GetValue() = 0;
  virtual void Increment() = 0;
  virtual void Decrement() = 0;
  virtual void SetPosition(int position) = 0;
  virtual int GetPosition() = 0;
  virtual bool IsStart() = 0;
  virtual bool IsEnd() = 0;
  virtual int GetStart() = 0;
  virtual int GetEnd() = 0;
  virtual int GetSteps() = 0;
  virtual ~ICounter() = default;
};

// The shared position logic: the ends are exact, the values between come from Calculate.
class CCounterBase : public ICounter {
 public:
  int GetValue() override { return m_Value; }
  void Increment() override;
  void Decrement() override;
  // A negative position counts as its magnitude; positions beyond the steps are clamped.
  void SetPosition(int position) override;
  int GetPosition() override { return m_Position; }
  bool IsStart() override { return m_Position == 0; }
  bool IsEnd() override { return m_Position == m_Steps; }
  int GetStart() override { return m_Start; }
  int GetEnd() override { return m_End; }
  int GetSteps() override { return m_Steps; }

 protected:
  virtual int Calculate(int position) = 0;
  // Stores the ends and the step count (0 counts as 1); returns the count without its sign.
  int _StoreRange(int start, int end, int steps);

  int m_Start = 0;
  int m_End = 0;
  int m_Position = 0;
  int m_Steps = 0;
  int m_Value = 0;

 private:
  void _Update();
};

class CLinearCounter : public CCounterBase {
 public:
  // A negative step count only drops its sign.
  void Set(int start, int end, int steps) override;

 protected:
  int Calculate(int position) override;
};

// Curves that negative steps mirror: value = f(m) x factor + base with m = position, or
// steps - position when reversed.
class CMirroredCounter : public CCounterBase {
 public:
  void Set(int start, int end, int steps) override;

 protected:
  int Calculate(int position) override;
  virtual double _Shape(int steps) = 0;      // f at the last step
  virtual double _Curve(int position) = 0;  // f at a position

  double m_Factor = 0.0;
  int m_BaseValue = 0;
  bool m_Reversed = false;
};

// Starts slowly and ends fast (negative steps: the reverse).
class CQuadraticCounter : public CMirroredCounter {
 protected:
  double _Shape(int steps) override;
  double _Curve(int position) override;
};

// Starts fast and ends slowly (negative steps: the reverse).
class CLogCounter : public CMirroredCounter {
 protected:
  double _Shape(int steps) override;
  double _Curve(int position) override;
};

// A quarter sine: starts fast and ends slowly (negative steps: the reverse).
class CSinCounter : public CCounterBase {
 public:
  void Set(int start, int end, int steps) override;

 protected:
  int Calculate(int position) override;

  bool m_Reversed = false;
};

}  // namespace VostGameSDK4th::Base::Math
